/*
 * Builds the input forms of eleven printed documents. Each builder function creates a
 * TfoDocumento, adds named fields and installs a callback; on printing, the callback finds the
 * fields again by those names, fills the options and calls the document's print function. The
 * names are thus the contract between the two halves of a builder. Employee lists are created
 * empty and filled in FormShow. The table kForms links class names to builders, and both
 * CriaFormDocumento and RegistraDocumentos work from it.
 */
#include "fodocumentos.h"

#include "cadastros.h"
#include "documentos.h"
#include "folistagens.h"
#include "sessaoimpressao.h"

#include "data/db.h"
#include "data/controls/dbcontrols.h"
#include "domain/codigofuncionario.h"
#include "shell/campocodigo.h"
#include "shell/comandos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <climits>

using namespace documento;

// The base class must already have created Conteudo, since the form layout is installed on it
// here. The document title is kept for Imprime.
TfoDocumento::TfoDocumento(const OpcoesFormRelatorio& o, QWidget* parent)
    : TFormRelatorio(o, parent), m_tituloDocumento(o.tituloDocumento)
{
    m_form = new QFormLayout(Conteudo);
    m_form->setContentsMargins(16, 12, 16, 12);
    Conteudo->setMinimumWidth(420);
}

// Without a layout the row goes to the form's own one. A layout passed in must already be
// installed on a widget, because that widget becomes the parent of the edit and its label.
QLineEdit* TfoDocumento::Texto(const QString& rotulo, const QString& nome, QFormLayout* layout)
{
    QWidget* pai = layout ? layout->parentWidget() : Conteudo;
    auto* e = new QLineEdit(pai);
    // The print callbacks find the edit by this name, so a rename must be made there too.
    e->setObjectName(nome);
    (layout ? layout : m_form)->addRow(new QLabel(rotulo, pai), e);
    return e;
}

// The mask shows "_" for places not typed yet; callbacks read such edits through TextoMascara,
// which turns them into spaces.
QLineEdit* TfoDocumento::Data(const QString& rotulo, const QString& nome, QFormLayout* layout)
{
    QLineEdit* e = Texto(rotulo, nome, layout);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    plat::setMaskClickRule(e);
    e->setMinimumWidth(120);
    e->setMaximumWidth(120);
    return e;
}

// Adds no row, unlike Texto and Data: the caller places the edit, as Acordo does in its grid.
QLineEdit* TfoDocumento::Hora(const QString& nome)
{
    auto* e = new QLineEdit(Conteudo);
    e->setObjectName(nome);
    e->setInputMask(QStringLiteral("90:00;_"));
    plat::setMaskClickRule(e);
    e->setMaximumWidth(60);
    return e;
}

QSpinBox* TfoDocumento::Copias(const QString& rotulo, const QString& nome, int inicial, QFormLayout* layout)
{
    QWidget* pai = layout ? layout->parentWidget() : Conteudo;
    auto* s = new QSpinBox(pai);
    s->setObjectName(nome);
    s->setRange(INT_MIN, INT_MAX);   // no limits of its own
    // Must follow setRange, because the spin box would otherwise clamp the value to its default
    // range. Zero and negative numbers can be entered and reach the print function as they are.
    s->setValue(inicial);
    s->setMaximumWidth(80);
    (layout ? layout : m_form)->addRow(new QLabel(rotulo, pai), s);
    return s;
}

// Only creates the list and notes it in m_listas; the names arrive in FormShow. A combo box made
// without this method would stay empty.
QComboBox* TfoDocumento::Funcionarios(const QString& rotulo, const QString& nome)
{
    auto* c = new QComboBox(Conteudo);
    c->setObjectName(nome);
    c->setMinimumWidth(300);
    m_form->addRow(new QLabel(rotulo, Conteudo), c);
    m_listas << c;
    return c;
}

// Takes the displayed text, since text() drops the mask's blanks and the digits would lose their
// positions. A date typed as far as "01/02/____" comes out as "01/02/" and four spaces, and an
// untouched one keeps its slashes.
QString TfoDocumento::TextoMascara(const QLineEdit* e) { return e->displayText().replace(QLatin1Char('_'), QLatin1Char(' ')); }

// Gives the CODFUN stored with the item, not the name shown; the blank first item gives empty
// text.
QString TfoDocumento::Escolhido(const QComboBox* c) { return c->currentData().toString(); }

// Reloads the lists on each call, which also sets the choice back to blank. The table is read
// before any list is cleared, so a failed read is reported and leaves the old items in place.
void TfoDocumento::FormShow()
{
    if (m_listas.isEmpty()) return;
    try {
        // The list shows the names; the chosen item is the employee's CODFUN.
        std::vector<Registro> funcs = Linhas(QStringLiteral("CADFUN.db"));
        // Employees with equal names keep the order in which the table gave them.
        std::stable_sort(funcs.begin(), funcs.end(), [](const Registro& a, const Registro& b) {
            return ComparaChaves(a["NOME"], b["NOME"]) < 0;
        });
        for (QComboBox* c : m_listas) {
            c->clear();
            // The blank item comes first so that no employee is preselected.
            c->addItem(QString(), QString());
            for (const Registro& f : funcs) c->addItem(f["NOME"], f["CODFUN"]);
            c->setCurrentIndex(0);
        }
    } catch (const std::exception& e) {
        MostraErroImpressao(e);
    }
}

// Does nothing until a callback has been set with setImpressao. The callback's result is handed on
// to ImprimeEFecha.
void TfoDocumento::Imprime()
{
    if (!m_impressao) return;
    // A local object, so it exists for as long as ImprimeEFecha runs and is destroyed afterwards,
    // also when an exception leaves the method.
    const TituloDocumento titulo(m_tituloDocumento);
    ImprimeEFecha(this, [this] { return m_impressao(*this); });
}

// The flag is tested here and not in Imprime, so a form can switch off the frame's button and
// still print from a button of its own, as Declaracao does.
void TfoDocumento::BotaoImprimirClick()
{
    if (botaoImprimirAtivo) Imprime();
}

namespace {

// Derives the names from class and title: "TfoRelSalaFami" becomes "foRelSalaFami", and a title
// ending in a colon, such as "Demissão:", gives the document title "Demissão".
OpcoesFormRelatorio Opcoes(const QString& classe, const QString& titulo)
{
    OpcoesFormRelatorio o;
    o.nome = classe.mid(1);
    o.tituloPainel = QString(14, QLatin1Char(' ')) + QStringLiteral("Tovian - ") + titulo;
    o.tituloDocumento = titulo.endsWith(u':') ? titulo.chopped(1) : titulo;
    return o;
}

// Returns null when no child has both this name and this type. Most callers use the pointer at
// once, so a name in a callback must match the one given when the field was built.
template <typename T>
T* Filho(TfoDocumento& f, const char* nome) { return f.findChild<T*>(QLatin1String(nome)); }

QString Txt(TfoDocumento& f, const char* nome) { return Filho<QLineEdit>(f, nome)->text(); }
QString Mask(TfoDocumento& f, const char* nome) { return TfoDocumento::TextoMascara(Filho<QLineEdit>(f, nome)); }
int Spin(TfoDocumento& f, const char* nome) { return Filho<QSpinBox>(f, nome)->value(); }

// Four rows of working hours with four times each. Three rows have a fixed day text; in the fourth
// the user types the day into Edit3.
TfoDocumento* Acordo()
{
    OpcoesFormRelatorio o = Opcoes(QStringLiteral("TfoRelAcordoHoraTrabalho"), QStringLiteral("Relatório de Acordo de Horario de Trabalho:"));
    o.ajudaAbre = true;
    auto* f = new TfoDocumento(o);
    f->Funcionarios(QStringLiteral("Funcionário"), QStringLiteral("DBLookupComboBox1"));
    auto* grade = new QGridLayout;
    const QString dias[] = {QStringLiteral("-Segunda  a   Sexta"), QStringLiteral("-Sabado   =    Compensado"),
                            QStringLiteral("Domingo  =    Descanso Semanal"), QString()};
    for (int linha = 0; linha < 4; ++linha) {
        grade->addWidget(new QLabel(QStringLiteral("Dias:"), f->Conteudo), linha, 0);
        if (linha < 3) {
            grade->addWidget(new QLabel(dias[linha], f->Conteudo), linha, 1);
        } else {
            auto* e = new QLineEdit(f->Conteudo);
            e->setObjectName(QStringLiteral("Edit3"));
            grade->addWidget(e, linha, 1);
        }
        grade->addWidget(new QLabel(QStringLiteral("Hr:"), f->Conteudo), linha, 2);
        // Counts grid columns apart from the times, because the "e" label takes one between the
        // second and third: the times stand in columns 3, 4, 6 and 7.
        int coluna = 3;
        for (int i = 0; i < 4; ++i) {
            if (i == 2) grade->addWidget(new QLabel(QStringLiteral("e"), f->Conteudo), linha, coluna++);
            // Numbers the times row by row from 1 to 16; the third time of the third row is 2 * 4
            // + 2 + 1 = MaskEdit11. The callback reads them back in that order.
            grade->addWidget(f->Hora(QStringLiteral("MaskEdit%1").arg(linha * 4 + i + 1)), linha, coluna++);
        }
    }
    // The grid is built without a parent; adding it here hands it to the form's layout.
    f->formulario()->addRow(grade);
    auto* pct = f->Texto(QStringLiteral("% Horas Extras "), QStringLiteral("DBEdit1"));
    pct->setMaximumWidth(90);
    f->setImpressao([](TfoDocumento& d) {
        OpcoesAcordo a;
        a.codfun = TfoDocumento::Escolhido(Filho<QComboBox>(d, "DBLookupComboBox1"));
        // The byte array behind constData() lives until the end of this statement, long enough for
        // the lookup inside Mask.
        for (int i = 1; i <= 16; ++i) a.horas << Mask(d, QStringLiteral("MaskEdit%1").arg(i).toLatin1().constData());
        a.dia4 = Txt(d, "Edit3");
        a.percentual = Txt(d, "DBEdit1");
        return ImprimeAcordo(a);
    });
    return f;
}

TfoDocumento* Atestado()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelAtestSaudeOcupacional"),
                                      QStringLiteral("Relatório Emissão Atestado  Saúde Ocupacional:")));
    f->Funcionarios(QStringLiteral("Código"), QStringLiteral("DblFuncionario"));
    f->Copias(QStringLiteral("Nº de Cópia"), QStringLiteral("SpinEdit1"), 1);
    auto* meia = new QCheckBox(QStringLiteral("Meia Pagina"), f->Conteudo);
    meia->setObjectName(QStringLiteral("CheckBox1"));
    f->formulario()->addRow(QString(), meia);
    f->setImpressao([](TfoDocumento& d) {
        // The values are matched by position: employee, copies, half page. A change in the order
        // of the options' fields must be followed here.
        return ImprimeAtestado({TfoDocumento::Escolhido(Filho<QComboBox>(d, "DblFuncionario")), Spin(d, "SpinEdit1"),
                                Filho<QCheckBox>(d, "CheckBox1")->isChecked()});
    });
    return f;
}

TfoDocumento* Autorizacao()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelAutorizaDesconto"), QStringLiteral("Relatório de Autorização de Desconto:")));
    f->Funcionarios(QStringLiteral("Código Funcionário"), QStringLiteral("DblFuncionario"));
    // With the blank item chosen, the print function receives an empty code.
    f->setImpressao([](TfoDocumento& d) { return ImprimeAutorizacao(TfoDocumento::Escolhido(Filho<QComboBox>(d, "DblFuncionario"))); });
    return f;
}

TfoDocumento* Epi()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelComproReciEPI"), QStringLiteral("Comprovante Recebimento EPI:")));
    f->Funcionarios(QStringLiteral("Código Funcionário"), QStringLiteral("DblFuncionario"));
    f->Data(QStringLiteral("Data Emissão"), QStringLiteral("MaskEdit1"));
    auto* lista = new QTextEdit(f->Conteudo);
    lista->setObjectName(QStringLiteral("RichEdit1"));
    // Pasted text loses its formatting, which toPlainText could not carry to the print function
    // anyway; the line breaks are kept.
    lista->setAcceptRichText(false);
    lista->setMinimumHeight(90);
    f->formulario()->addRow(new QLabel(QStringLiteral("Equipamentos"), f->Conteudo), lista);
    f->setImpressao([](TfoDocumento& d) {
        return ImprimeEpi({TfoDocumento::Escolhido(Filho<QComboBox>(d, "DblFuncionario")), Mask(d, "MaskEdit1"),
                           Filho<QTextEdit>(d, "RichEdit1")->toPlainText()});
    });
    return f;
}

// Takes a range of employee codes typed as text instead of a list, so FormShow has nothing to load
// for this form.
TfoDocumento* AvisoFerias()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelAvisoFerias"), QStringLiteral("Relatório de Aviso de Férias:")));
    CompletaCodigoAoSair(f->Texto(QStringLiteral("Código Inicial"), QStringLiteral("Edit1")), schema::TipoCodigo::Funcionario);
    CompletaCodigoAoSair(f->Texto(QStringLiteral("Código Final"), QStringLiteral("Edit2")), schema::TipoCodigo::Funcionario);
    f->Data(QStringLiteral("Data Inicial"), QStringLiteral("MaskEdit1"));
    f->Data(QStringLiteral("Data Final"), QStringLiteral("MaskEdit2"));
    f->Data(QStringLiteral("Data Emissão"), QStringLiteral("MaskEdit3"));
    f->Data(QStringLiteral("Data Recebimento"), QStringLiteral("MaskEdit4"));
    f->Copias(QStringLiteral("Nº de Copias"), QStringLiteral("SpinEdit1"), 1);
    auto* ordem = new QComboBox(f->Conteudo);
    ordem->setObjectName(QStringLiteral("cbxOrdem"));
    // The captions are also the values: the callback passes the chosen text on as the order, so
    // rewording an entry changes what the print function receives.
    ordem->addItems({QStringLiteral("Codigo"), QStringLiteral("Nome")});
    f->formulario()->addRow(new QLabel(QStringLiteral("Ordem"), f->Conteudo), ordem);
    f->setImpressao([](TfoDocumento& d) {
        OpcoesAvisoFerias a;
        a.codigoInicial = Txt(d, "Edit1");
        a.codigoFinal = Txt(d, "Edit2");
        a.dataInicial = Mask(d, "MaskEdit1");
        a.dataFinal = Mask(d, "MaskEdit2");
        a.dataEmissao = Mask(d, "MaskEdit3");
        a.dataRecebimento = Mask(d, "MaskEdit4");
        a.copias = Spin(d, "SpinEdit1");
        a.ordem = Filho<QComboBox>(d, "cbxOrdem")->currentText();
        return ImprimeAvisoFerias(a);
    });
    return f;
}

// The names of the five edits of an income row (1-based): row 1 Edit1-4 and Edit9, then
// five in a row from Edit10; row 7 has its code and description cells the other way round.
QStringList NomesLinhaRendimento(int linha)
{
    if (linha == 1) return {"Edit1", "Edit2", "Edit3", "Edit4", "Edit9"};
    // Row 2 starts at Edit10, row 3 at Edit15 and row 16 at 10 + 5 * 14 = Edit80. Edit5 to Edit8
    // are left out of the first row because the other tab uses them.
    const int b = 10 + 5 * (linha - 2);
    QStringList r;
    for (int i = 0; i < 5; ++i) r << QStringLiteral("Edit%1").arg(b + i);
    // Row 7 would be Edit35 to Edit39 in sequence; the swap puts Edit37 under the code and Edit36
    // under the description.
    if (linha == 7) r.swapItemsAt(1, 2);
    return r;
}

// Two tabs: the general data with its own buttons, and a grid of sixteen income rows. Names must
// be unique across both tabs, since the callback searches from the form downwards.
TfoDocumento* Declaracao()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelDeclaraRendiPJ"), QStringLiteral("Declaração de Rendimentos PJ:")));
    f->botaoImprimirAtivo = false;        // the frame's buttons have no handlers here
    QObject::disconnect(f->BotaoFechar, nullptr, f, nullptr);
    // The first tab has its own Imprimir and Fechar: the frame's would show them twice.
    f->BotaoImprimir->hide();
    f->BotaoFechar->hide();
    auto* abas = new QTabWidget(f->Conteudo);
    abas->setObjectName(QStringLiteral("PageControl1"));
    f->formulario()->addRow(abas);

    auto* dados = new QWidget;
    // Installed on the page right away, so that Texto, Data and Copias can take the page as parent
    // from the layout they are given.
    auto* fd = new QFormLayout(dados);
    f->Texto(QStringLiteral("Ano Base"), QStringLiteral("Edit5"), fd);
    f->Texto(QStringLiteral("Nome Beneficiaria"), QStringLiteral("Edit6"), fd);
    f->Texto(QStringLiteral("CGC Beneficiaria"), QStringLiteral("Edit7"), fd);
    f->Texto(QStringLiteral("Responsavel"), QStringLiteral("Edit8"), fd);
    f->Data(QStringLiteral("Data Emissão"), QStringLiteral("MaskEdit2"), fd);
    // Starts at 0, where the other forms with a copy count start at 1.
    f->Copias(QStringLiteral("Nº de Vias"), QStringLiteral("SpinEdit2"), 0, fd);
    auto* memo = new QTextEdit(dados);
    memo->setObjectName(QStringLiteral("Memo2"));
    memo->setAcceptRichText(false);
    memo->setMaximumHeight(80);
    fd->addRow(new QLabel(QStringLiteral("Observações"), dados), memo);
    auto* botoes = new QHBoxLayout;
    auto* imprimir = new QPushButton(QStringLiteral("Imprimir"), dados);
    imprimir->setObjectName(QStringLiteral("Button3"));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), dados);
    fechar->setObjectName(QStringLiteral("Button4"));
    botoes->addStretch();
    botoes->addWidget(imprimir);
    botoes->addWidget(fechar);
    fd->addRow(botoes);
    // Calls Imprime directly and so does not depend on botaoImprimirAtivo, which is false on this
    // form.
    QObject::connect(imprimir, &QPushButton::clicked, f, [f] { f->Imprime(); });   // Button1Click
    QObject::connect(fechar, &QPushButton::clicked, f, [f] { f->close(); });       // Button2Click
    abas->addTab(dados, QStringLiteral("Dados de Imprensão"));

    auto* rend = new QWidget;
    auto* g = new QGridLayout(rend);
    g->setVerticalSpacing(2);
    const char* titulos[] = {"Mes", "Codigo", "Descricao", "Rendimento", "Imp. Retido"};
    const int larguras[] = {40, 80, 200, 90, 90};
    for (int c = 0; c < 5; ++c) g->addWidget(new QLabel(QString::fromLatin1(titulos[c]), rend), 0, c);
    // Grid row 0 holds the headings, so income row l stands in grid row l. The names come from
    // NomesLinhaRendimento here and in the callback, which keeps the two in step.
    for (int l = 1; l <= 16; ++l) {
        const QStringList nomes = NomesLinhaRendimento(l);
        for (int c = 0; c < 5; ++c) {
            auto* e = new QLineEdit(rend);
            e->setObjectName(nomes[c]);
            e->setFixedWidth(larguras[c]);
            g->addWidget(e, l, c);
        }
    }
    abas->addTab(rend, QStringLiteral("Dados do Rendimento"));

    f->setImpressao([](TfoDocumento& d) {
        OpcoesDeclaracao o;
        o.anoBase = Txt(d, "Edit5");
        o.nomeBeneficiaria = Txt(d, "Edit6");
        o.cgcBeneficiaria = Txt(d, "Edit7");
        o.responsavel = Txt(d, "Edit8");
        o.dataEmissao = Mask(d, "MaskEdit2");
        o.copias = Spin(d, "SpinEdit2");
        o.observacoes = Filho<QTextEdit>(d, "Memo2")->toPlainText();
        // Passes on all sixteen rows, blank ones included. Asking for the names again puts code
        // and description of row 7 in the same places as in the other rows.
        for (int l = 1; l <= 16; ++l) {
            const QStringList n = NomesLinhaRendimento(l);
            const auto t = [&](int i) { return d.findChild<QLineEdit*>(n[i])->text(); };
            o.linhas.push_back({t(0), t(1), t(2), t(3), t(4)});
        }
        return ImprimeDeclaracao(o);
    });
    return f;
}

TfoDocumento* PedDemissao()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelPedDemissao"), QStringLiteral("Pedido de Demissão:")));
    CompletaCodigoAoSair(f->Texto(QStringLiteral("Código"), QStringLiteral("Edit1")), schema::TipoCodigo::Funcionario);
    f->Data(QStringLiteral("Data de emissão"), QStringLiteral("MaskEdit1"));
    f->Data(QStringLiteral("Data Acertos"), QStringLiteral("MaskEdit2"));
    f->Copias(QStringLiteral("Nº de Cópias"), QStringLiteral("SpinEdit1"), 1);
    f->setImpressao([](TfoDocumento& d) {
        // Filled by position: code, issue date, settlement date, copies. The two dates are both
        // texts, so swapping them would still compile.
        return ImprimePedDemissao({Txt(d, "Edit1"), Mask(d, "MaskEdit1"), Mask(d, "MaskEdit2"), Spin(d, "SpinEdit1")});
    });
    return f;
}

TfoDocumento* Demissao()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelDemissaoTrabalho"), QStringLiteral("Demissão:")));
    CompletaCodigoAoSair(f->Texto(QStringLiteral("Código"), QStringLiteral("Edit1")), schema::TipoCodigo::Funcionario);
    f->Data(QStringLiteral("Data de Emissão"), QStringLiteral("MaskEdit1"));
    f->setImpressao([](TfoDocumento& d) { return ImprimeDemissao({Txt(d, "Edit1"), Mask(d, "MaskEdit1")}); });
    return f;
}

TfoDocumento* SalaFami()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelSalaFami"), QStringLiteral("Termo de Salário Família:")));
    CompletaCodigoAoSair(f->Texto(QStringLiteral("Código"), QStringLiteral("Edit1")), schema::TipoCodigo::Funcionario);
    f->Data(QStringLiteral("Data Entrega"), QStringLiteral("MaskEdit1"));
    // The date goes over as masked text, so an unfilled one arrives as spaces and slashes rather
    // than as empty text.
    f->setImpressao([](TfoDocumento& d) { return ImprimeSalaFami({Txt(d, "Edit1"), Mask(d, "MaskEdit1")}); });
    return f;
}

TfoDocumento* ValeTransporte()
{
    auto* f = new TfoDocumento(Opcoes(QStringLiteral("TfoRelTermoValeTransporte"), QStringLiteral("Termo de Vale Transporte:")));
    CompletaCodigoAoSair(f->Texto(QStringLiteral("Código Funcionário"), QStringLiteral("Edit1")), schema::TipoCodigo::Funcionario);
    f->setImpressao([](TfoDocumento& d) { return ImprimeValeTransporte(Txt(d, "Edit1")); });
    return f;
}

// Sets its options by hand instead of through Opcoes, because its caption, button names and button
// text differ from the other forms.
TfoDocumento* RegiFun()
{
    OpcoesFormRelatorio o;
    o.nome = QStringLiteral("foRelRegiFun");
    o.captionSessao = false;
    o.caption = QStringLiteral("Registro do Funcionário");
    o.tituloDocumento = QStringLiteral("Ficha de Registro de Empregado");
    o.botaoAjuda = false;
    o.nomeImprimir = QStringLiteral("Button1");
    o.textoImprimir = QStringLiteral("Imprimir");
    o.nomeFechar = QStringLiteral("Button3");
    // These entries name the two edits created below, so renaming an edit means changing its entry
    // as well.
    o.propriedadesGuardadas = {QStringLiteral("Edit1.Text"), QStringLiteral("Edit2.Text")};
    auto* f = new TfoDocumento(o);
    QLineEdit* codigo = f->Texto(QStringLiteral("Código"), QStringLiteral("Edit1"));
    codigo->setMaximumWidth(90);
    CompletaCodigoAoSair(codigo, schema::TipoCodigo::Funcionario);
    f->Texto(QStringLiteral("Prazo do Contrato"), QStringLiteral("Edit2"));
    f->setImpressao([](TfoDocumento& d) { return ImprimeFicha({Txt(d, "Edit1"), Txt(d, "Edit2")}); });
    return f;
}

struct FormDoc {
    const char* classe;
    TfoDocumento* (*cria)();
};
// The single list of document forms: an entry added here can be created by CriaFormDocumento and
// is registered by RegistraDocumentos without further changes.
const FormDoc kForms[] = {
    {"TfoRelAcordoHoraTrabalho", Acordo},
    {"TfoRelAtestSaudeOcupacional", Atestado},
    {"TfoRelAutorizaDesconto", Autorizacao},
    {"TfoRelComproReciEPI", Epi},
    {"TfoRelAvisoFerias", AvisoFerias},
    {"TfoRelDeclaraRendiPJ", Declaracao},
    {"TfoRelPedDemissao", PedDemissao},
    {"TfoRelDemissaoTrabalho", Demissao},
    {"TfoRelSalaFami", SalaFami},
    {"TfoRelTermoValeTransporte", ValeTransporte},
    {"TfoRelRegiFun", RegiFun},
};

} // namespace

// The class name must match exactly, including case; an unknown one gives nullptr, which the
// caller has to check. The builders pass no parent, so the new form is the caller's to manage.
TfoDocumento* CriaFormDocumento(const QString& classe)
{
    for (const FormDoc& d : kForms)
        if (classe == QLatin1String(d.classe)) {
            TfoDocumento* f = d.cria();
            // Called only after the builder has added its fields and set the callback.
            f->Conclui();
            return f;
        }
    return nullptr;
}

// Returns the names in table order, which is also the order of registration.
QStringList ClassesDocumentos()
{
    QStringList r;
    for (const FormDoc& d : kForms) r << QString::fromLatin1(d.classe);
    return r;
}

void RegistraDocumentos()
{
    for (const QString& c : ClassesDocumentos())
        RegistraForm(c, [c] { return CriaFormDocumento(c); });
}
