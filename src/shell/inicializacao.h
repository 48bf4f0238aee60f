#pragma once
// The program's start-up, in the system's order: working folders, printer warning,
// login folder, text viewer and application title. The main window and the message
// loop follow in main().
#include <QString>
#include <QStringList>

// Fills the start-up values of G() (DirIni, DirTmpDb, DirRelCfg, DirExpExcelCfg,
// BaseLogin, Visualizador) and sets the application title. impressoras: the printers
// the system lists (plat::printerNames() in the program); none gives the warning box.
void InicializaSistema(const QStringList& impressoras);

// The login folder: "CfgFolha.ini" [DirLogin] Dir, else "newlogin.ini" [BaseLogin] Base,
// else the folder "LoginFolha\" of the installation folder; used as read.
QString ResolveBaseLogin();
