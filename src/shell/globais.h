#pragma once
// Process-wide values: the login state, the print settings and page state, and the
// results of the picker and of the period and employee chooser. Empty until set.
#include <QString>

class TDmFolhaGeral;

struct Globais {
    // Set at start-up.
    QString BaseLogin;
    QString DirIni;
    QString DirTmpDb;
    QString DirRelCfg;
    QString DirExpExcelCfg;
    QString Visualizador;
    // Set when the login form is created.
    QString VersaoSistema;
    // Set when a company is picked.
    QString DiretorioEmpresaAtual;
    QString DiretorioBaseDados;
    // Set at confirmation.
    bool LoginEfetuado = false;
    QString NomeUsuario;
    QString UsuarioWindows;
    QString IpMaquina;
    QString NomeSistema;
    int CodFilial = 0;
    QString CodigoEmpresaAtual;
    int CodigoEmpresaLista = 0;
    QString NomeFilial;
    QString CodUsuario;
    QString NivelUsuario;
    QString CaptionSessao;
    TDmFolhaGeral* DmFolhaGeral = nullptr; // owned by the login service

    // Print settings and page state (the page engine reads and advances them).
    QString PrefixoImpressora;
    QChar TipoImpressao;
    QChar DestinoImpressao;
    QChar OrientacaoImpressao;
    int LinhasPorPagina = 0;
    int PaginaAtual = 0;
    int LinhaAtual = 0;
    int TamanhoPagina = 0;
    int LarguraPagina = 0;
    QString TituloRelatorio;
    QString ImpressoraEscolhida;
    QString DispositivoImpressao;
    QString DirImpTmp;

    // Picker and chooser results.
    QString RetornoSelecao;
    QString CodFunEscolhido;
};

// The one instance of the process.
Globais& G();
// Back to the empty state (tests).
void ResetGlobais();
