#pragma once
// The frame that every report and document form shares: the title panel with the logo,
// the form's own inputs in `Conteudo`, the bottom panel with print, help and close, the
// session caption, the stored placement and Enter moving to the next input.
//
// A form derives from TFormRelatorio, builds its inputs into `Conteudo` in its constructor
// and ends the constructor with FormCreate(), which restores the placement and the stored
// properties (its inputs must exist by then). It overrides BotaoImprimirClick() and, when
// it opens tables, FormShow()/FormClose(). The print itself lives in a class without widgets
// that the form calls (see sessaoimpressao.h); the form only reads its boxes into it.
//
//   class TfoRelFerias : public TFormRelatorio {       // listagensfuncionarios.cpp
//   public:
//       TfoRelFerias() : TFormRelatorio(Opcoes("foRelFerias", "Tovian - Relatório de Férias:")) {
//           cbxOrdem = Combo(Conteudo, ...); ...
//           FormCreate();
//       }
//       void BotaoImprimirClick() override { ... ImprimeEFecha(this, [&] { return ImprimeRelFerias(o); }); }
//   };
//
// The form frees itself when closed (Qt::WA_DeleteOnClose).
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;
namespace plat { class FormStorage; class IniStorage; }

struct OpcoesFormRelatorio {
    QString nome;             // object name "foCadRelCargos": settings file and help page
    QString tituloPainel;     // "Tovian - Relatório de Cargos:"; empty: no title panel
    bool captionSessao = true;    // caption := CaptionSessao (otherwise `caption`)
    QString caption;
    bool enterProximo = true;     // Enter moves the focus to the next input
    bool ajudaAbre = false;       // BotaoAjuda opens the form's help page
    bool botaoAjuda = true;       // the help button exists
    // Names and captions of the print and close buttons.
    QString nomeImprimir = QStringLiteral("BotaoImprimir");
    QString textoImprimir = QStringLiteral("  Imprimir");
    QString nomeFechar = QStringLiteral("BotaoFechar");
    QString textoFechar = QStringLiteral("Fechar");
    QStringList propriedadesGuardadas; // "Rg1.ItemIndex", "eFtInicio.Text"
    // A document that lays out its own pages: its title for the preview's window and the
    // spreadsheet (no standard header gives it one).
    QString tituloDocumento;
};

class TFormRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TFormRelatorio(const OpcoesFormRelatorio& opcoes, QWidget* parent = nullptr);
    ~TFormRelatorio() override;

    QWidget* JVLG_TituloJanela = nullptr; // null without a title panel
    QLabel* iLogoFormRel = nullptr;
    QLabel* LTitulo = nullptr;
    QWidget* Conteudo;
    QWidget* Panel1;
    QPushButton* BotaoImprimir;
    QPushButton* BotaoAjuda = nullptr;
    QPushButton* BotaoFechar;
    plat::FormStorage* JStoragePos;
    plat::IniStorage* JStorageIniFile;

public slots:
    virtual void BotaoImprimirClick() {}
    void BotaoAjudaClick();
    void BotaoFecharClick() { close(); }

protected:
    // Caption and stored placement; called by the derived constructor once its inputs exist.
    virtual void FormCreate();
    // Opens the form's tables (first show).
    virtual void FormShow() {}
    // Closes the form's tables.
    virtual void FormClose() {}

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    // Esc does not close a report form: only its close button does.
    void reject() override {}

    const OpcoesFormRelatorio& opcoes() const { return m_opcoes; }

private:
    OpcoesFormRelatorio m_opcoes;
    bool m_mostrado = false;
};
