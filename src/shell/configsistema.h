#pragma once
// Settings the system keeps without a fixed place of its own: the help web site and
// the maker's contact texts. One INI file in the installation folder, section "Tovian";
// a missing file or key gives the default.
#include <QString>

// "c:\arquivos de programas\tovian\ParamFolha.ini"
QString ArquivoParamFolha();

struct ParamFolha {
    QString UrlAjuda;  // key UrlAjuda: base address of the help site, also the site's home page
    QString Site;      // key Site: the site address shown in the main form's bottom panel
    QString Email;     // key Email: the contact address shown there
};

// Read on each call, so a file written while the program runs is seen.
ParamFolha LeParamFolha();
