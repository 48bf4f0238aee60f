#pragma once
// One print of a text report, from the destination dialog to the hand-over, over the page
// engine installed in `motorImpressao()` (shell/relatoriopadrao.h; tests install their own).
//
//   SessaoImpressao s;                     // engine = motorImpressao()
//   s.EscolheDestino();                    // prefix char 15, "T", destination dialog
//   if (!s.Confirma()) return;             // "Confirma Emissao", Yes/No
//   if (!s.Abre(132)) return;              // TamanhoPagina := LinhasPorPagina, LinhaAtual 99,
//                                          // PaginaAtual 0, AbreImpressao, LimpaPagina
//   ... s.motor().CabecalhoPadrao / EscreveTexto ...   // texts with control characters blanked
//   s.Conclui();                           // DescarregaPagina + FechaImpressao
//
// Leaving the scope after Abre without Conclui (an exception, an early return) discards the
// output (`DescartaImpressao`) and empties `TituloRelatorio`, so no half report reaches a
// destination and the next report starts clean. An error raised by Conclui itself discards
// too, and propagates.
#include "shell/relatoriopadrao.h"

#include <QSet>
#include <QString>

// Messages about missing rows ("Historico nao cadastrado 123 "), shown once per key and print
// in a plain message box.
class AvisosUnicos {
public:
    // Shows the text unless the key was already shown; true when it was shown now.
    bool Avisa(const QString& chave, const QString& texto);
    void Limpa() { m_vistos.clear(); }
private:
    QSet<QString> m_vistos;
};

// The engine as a report writes to it: every text reaches the page with its control
// characters blanked (impressao.h SemControles), as the generic listing writes its cells, so
// that a stored value (a name converted with ESC, a form feed or CR LF) never reaches the
// printer as a command or breaks a page. The other steps go to the engine unchanged.
class MotorSemControles : public MotorImpressao {
public:
    explicit MotorSemControles(MotorImpressao& motor) : m_motor(motor) {}
    void EscolheImpressao() override { m_motor.EscolheImpressao(); }
    bool AbreImpressao() override { return m_motor.AbreImpressao(); }
    void LimpaPagina() override { m_motor.LimpaPagina(); }
    void CabecalhoPadrao(const QString& titulo, const QString& subtitulo) override { m_motor.CabecalhoPadrao(titulo, subtitulo); }
    void EscreveTexto(int linha, int coluna, const QString& texto) override;
    void DescarregaPagina() override { m_motor.DescarregaPagina(); }
    void FechaImpressao() override { m_motor.FechaImpressao(); }
    void DescartaImpressao() override { m_motor.DescartaImpressao(); }
    void DeslocaPagina(int linhas) override { m_motor.DeslocaPagina(linhas); }
private:
    MotorImpressao& m_motor;
};

// While it lives, the title that Abre gives `TituloRelatorio` (instead of none) for a report
// that lays out its own pages: the form of a document sets it around its print.
class TituloDocumento {
public:
    explicit TituloDocumento(const QString& titulo);
    ~TituloDocumento();
    TituloDocumento(const TituloDocumento&) = delete;
    TituloDocumento& operator=(const TituloDocumento&) = delete;
    static QString atual();
private:
    QString m_anterior;
};

class SessaoImpressao {
public:
    explicit SessaoImpressao(MotorImpressao* motor = nullptr);
    ~SessaoImpressao();
    SessaoImpressao(const SessaoImpressao&) = delete;
    SessaoImpressao& operator=(const SessaoImpressao&) = delete;

    // The engine through MotorSemControles.
    MotorImpressao& motor() { return m_semControles; }

    // PrefixoImpressora := character 15 (condensed), TipoImpressao := "T", then the dialog.
    void EscolheDestino();
    // "Confirma Emissao" with Yes and No.
    static bool Confirma();
    // TamanhoPagina := `tamanho` (LinhasPorPagina when negative), LarguraPagina := largura,
    // LinhaAtual := 99, PaginaAtual := paginaInicial; opens the output and blanks the page.
    // False when the output could not be opened (the engine has said why).
    bool Abre(int largura = 132, int paginaInicial = 0, int tamanho = -1);
    bool aberta() const { return m_aberta; }
    // Writes out the last page and hands the output to its destination.
    void Conclui();
    // Closes the output without handing it over.
    void Descarta();

    AvisosUnicos& avisos() { return m_avisos; }

private:
    MotorImpressao* m_motor;
    MotorSemControles m_semControles;
    bool m_aberta = false;
    AvisosUnicos m_avisos;
};
