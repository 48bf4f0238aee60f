#pragma once
// The help site, the maker's site and the updater, all started through the launcher.
#include <QString>

// Base address of the help site (setting UrlAjuda), without a closing slash.
QString UrlBaseAjuda();

// Opens base + "/Help.html" in the default browser, maximised (help buttons and pictures).
bool AbreCentralAjuda();
// Opens the site's home page, maximised.
bool AbreSiteTovian();
// Opens base + "/Help/Folha/Hlp_" + form name + ".html", maximised (report forms' help).
bool AbreAjudaForm(const QString& nomeForm);

// The update picture of the login: asks whether to go on; on Yes starts the installation's
// updater when it exists. True when the updater was started and the program must end.
bool ChamaAtualizador();
