#pragma once
// Builds a demo installation in the prefix: the installation folder with its INI files,
// the alias start values, the login folder with two users, groups and rights, the
// company list with two companies and their data folders (the catalogue and fixed roles that
// every calculation needs, the 2025 rate tables, employees with the month's events), company 1
// with a case of each calculation (advance, family allowance, vacation, termination, hourly
// pay, 13th salary of the year's admission, service taker), the GRRF folder and the
// converter's template folder.
#include <QString>

namespace demo {

struct Opcoes {
    // Password of the "SUP" user; empty: keep the stored one, or generate one.
    QString senhaSup;
    // Password of the second user; empty: keep the stored one, or generate one.
    QString senhaUsuario;
    // A libpq connection string (no password): the login folder's tables, the company list and
    // the companies' tables go on that server. Empty: everything stays in SQLite files.
    QString servidor;
};

struct Resultado {
    QString usuarioSup;        // Nome of the SUP user
    QString senhaSupGerada;    // set only when a password was generated now
    QString usuario;           // Nome of the second user
    QString senhaUsuarioGerada;
};

// True when the installation exists (the company list and the login users table).
bool instalacaoExiste();
// Creates or brings up to date; running it again leaves one consistent installation.
Resultado criaInstalacao(const Opcoes& op);
// Another workstation of an installation whose tables are on the server: only its own files
// (the INI files of the program and installation folders, Servidor.ini with the connection
// string, the empty working folders); no table is opened or written.
// A workstation of an installation on a server: its Servidor.ini (the connection, the server
// folders and the SQL console's role) and its own folders; no table is touched.
void criaEstacao(const QString& conexao, const QString& papelConsole = QStringLiteral("folha_console"));

// Fixed places of the demo installation.
QString pastaLogin();          // "c:\\arquivos de programas\\tovian\\LoginFolha\\"
QString pastaTovian();         // the enterprise database folder
QString pastaEmpresa(int n);   // data folder of demo company n (1 or 2)

} // namespace demo
