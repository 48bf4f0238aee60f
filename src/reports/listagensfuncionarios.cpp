/*
 * Prints two employee listings, vacation periods and birth dates, and holds the forms that start
 * them. A form's print button copies its boxes into an options struct and hands the matching print
 * function to ImprimeEFecha. That function converts the typed ranges, asks for destination and
 * confirmation, opens the output, then walks CADFUN.db in the chosen order and skips rows that
 * fail the selection. Rows share the line and page counters in G(): ProximaLinha must run before a
 * row is written, because it moves LinhaAtual and opens pages. RegistraListagensFuncionarios makes
 * both forms available by class name.
 */
#include "listagensfuncionarios.h"

#include "cadastros.h"
#include "entrada.h"
#include "folistagens.h"
#include "formatos.h"
#include "listagens.h"
#include "sessaoimpressao.h"

#include "data/db.h"
#include "data/controls/dbcontrols.h"
#include "shell/comandos.h"
#include "shell/globais.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// A null field gives empty text, so a missing date leaves its column blank instead of printing a
// converted null.
QString Data(const plat::Field& f) { return f.isNull() ? QString() : f.asDate().toString(QStringLiteral("dd/MM/yyyy")); }
QString Data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Null becomes an invalid QDate, the form in which DataReferenciaFerias and MesesPeriodo recognise
// a missing date.
QDate DataCampo(const plat::Field& f) { return f.isNull() ? QDate() : f.asDate(); }

// A typed box read before the destination dialog; its label names it in the error.
qint64 Inteiro(const QString& rotulo, const QString& texto)
{
    // Only ErroEntrada is caught, to put the label in front of its text; other exceptions pass
    // through unchanged.
    try {
        return LeInteiro(texto);
    } catch (const ErroEntrada& e) {
        throw ErroEntrada(rotulo + QStringLiteral(": ") + e.texto());
    }
}

QDate DataTipada(const QString& rotulo, const QString& texto)
{
    try {
        return LeData(texto);
    } catch (const ErroEntrada& e) {
        throw ErroEntrada(rotulo + QStringLiteral(": ") + e.texto());
    }
}

// Texts other than "Nome", the empty one included, give an empty index name, which means the
// primary index.
QString IndiceOrdem(const QString& ordem) { return ordem == QLatin1String("Nome") ? QStringLiteral("NOMEFUNCIONARIO") : QString(); }

// The page route of the listings: the first row always opens a page.
template <typename Cabecalho>
void ProximaLinha(Cabecalho&& cabecalho)
{
    Globais& g = G();
    ++g.LinhaAtual;
    if (g.LinhaAtual > g.LinhasPorPagina - 4 || g.PaginaAtual == 0) cabecalho();
}

void CabecalhoComTitulos(MotorImpressao& m, const QString& titulo, const std::vector<std::pair<QString, int>>& titulos)
{
    Globais& g = G();
    m.CabecalhoPadrao(titulo, QString());
    ++g.LinhaAtual;
    for (const auto& [t, c] : titulos) m.EscreveTexto(g.LinhaAtual, c, t);
    ++g.LinhaAtual;
    m.EscreveTexto(g.LinhaAtual, 1, QString(g.LarguraPagina, QLatin1Char('-')));
    ++g.LinhaAtual;
}

QLineEdit* Edit(QWidget* pai, QFormLayout* f, const QString& nome, const QString& rotulo, const QString& texto)
{
    // The parent widget owns the box and its label, so the pointers kept by the form must not be
    // deleted by hand.
    auto* e = new QLineEdit(texto, pai);
    e->setObjectName(nome);
    f->addRow(new QLabel(rotulo, pai), e);
    return e;
}

QComboBox* Combo(QWidget* pai, QFormLayout* f, const QString& nome, const QString& rotulo, const QStringList& itens, int atual)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->addItems(itens);
    // Has to follow addItems: Qt selects the first item when an empty combo box is filled, and
    // only a later -1 leaves it without a choice.
    c->setCurrentIndex(atual);
    f->addRow(new QLabel(rotulo, pai), c);
    return c;
}

OpcoesFormRelatorio Opcoes(const QString& nome, const QString& titulo)
{
    OpcoesFormRelatorio o;
    o.nome = nome;
    o.tituloPainel = QString(14, QLatin1Char(' ')) + titulo;
    return o;
}

} // namespace

QDate DataReferenciaFerias(const QDate& admissao, const QDate& fimAquisitivo)
{
    // With vacation paid up to 31/03/2023 the result is 01/04/2023. If both dates are missing the
    // result is invalid, and ImprimeRelFerias skips the employee.
    return fimAquisitivo.isValid() ? fimAquisitivo.addDays(1) : admissao;
}

// Example: from 10/01/2023 to 31/03/2023 the exclusive end is 01/04/2023. The calendar difference
// is 3 months, but 10/04 lies past the end, so it drops to 2. From 10/03 to 01/04 there are 22
// days left, which count as one more month: 3.
int MesesPeriodo(const QDate& referencia, const QDate& dataFolha)
{
    // A missing date gives 0 months instead of an error, which happens when FILIAL.db has no row
    // or no payroll date.
    if (!referencia.isValid() || !dataFolha.isValid()) return 0;
    const QDate fim = dataFolha.addDays(1);   // the payroll date is included
    // A reference date later than the payroll date has no unpaid period yet; without this test the
    // remainder could be counted from a negative span.
    if (fim <= referencia) return 0;
    // This difference ignores the day of the month, so it may be one too high; the loop below
    // takes back a month that is not complete.
    int meses = (fim.year() - referencia.year()) * 12 + fim.month() - referencia.month();
    while (meses > 0 && referencia.addMonths(meses) > fim) --meses;
    // addMonths starts again from the reference date each time, so a day cut to a short month's
    // end does not carry over: 31/01 plus one month is 28/02, plus two is 31/03.
    const qint64 resto = referencia.addMonths(meses).daysTo(fim);
    return meses + (resto >= 15 ? 1 : 0);
}

bool ImprimeRelFerias(const OpcoesRelFerias& o)
{
    // The four boxes are converted before anything is opened, so a bad entry ends the print before
    // the destination dialog appears.
    const QDate dataIni = DataTipada(QStringLiteral("Data Inicial"), o.dataInicial);
    const QDate dataFim = DataTipada(QStringLiteral("Data Final"), o.dataFinal);
    const qint64 codIni = Inteiro(QStringLiteral("Código Inicial"), o.codigoInicial);
    const qint64 codFim = Inteiro(QStringLiteral("Código Final"), o.codigoFinal);
    // An empty type takes the unpaid-period layout, the same as "Vencimento".
    const bool avo = o.tipo == QLatin1String("Avo");

    plat::Table filial(QStringLiteral("Folha"), QStringLiteral("FILIAL.db"));
    filial.open();
    filial.first();
    // The payroll date comes from the first row of FILIAL.db only. When it is missing, the
    // period's end prints blank and the months print as 0.
    const QDate dataFolha = filial.eof() ? QDate() : DataCampo(filial.fieldByName(QStringLiteral("DATA_FOLHA")));

    SessaoImpressao s;
    s.EscolheDestino();
    // Answering No leaves before Abre, so no output has been opened at that point.
    if (!SessaoImpressao::Confirma()) return false;
    if (!s.Abre(132)) return false;
    MotorImpressao& m = s.motor();
    Globais& g = G();
    std::vector<std::pair<QString, int>> titulos = {{"Codigo", 1}, {"Nome", 11}, {"Admissao", 53}};
    if (avo) titulos.insert(titulos.end(), {{"Periodo Pago", 66}, {"Gozo", 89}, {"Vencimento", 111}});
    else titulos.insert(titulos.end(), {{"Periodo Nao Pago", 67}, {"Meses", 87}});

    const QString tabela = QStringLiteral("CADFUN.db");
    plat::Table f(QStringLiteral("Folha"), tabela);
    f.setIndexName(IndiceOrdem(o.ordem));
    f.open();
    for (f.first(); !f.eof(); f.next()) {
        const auto campo = [&](const char* nome) { return f.fieldByName(QLatin1String(nome)); };
        // NULL reads as 0, so an empty VINCULO passes this test while an empty CONDICAO drops the
        // employee on the next one. A value that is not a whole number throws and ends the print.
        if (listagem::LeInteiroCampo(campo("VINCULO"), tabela) == 99) continue;
        if (listagem::LeInteiroCampo(campo("CONDICAO"), tabela) == 0) continue;
        const qint64 cod = listagem::LeInteiroCampo(campo("CODFUN"), tabela);
        if (cod < codIni || cod > codFim) continue;
        const QDate ref = DataReferenciaFerias(DataCampo(campo("DT_ADMIS")), DataCampo(campo("DT_FINFERI")));
        // Both ends of the date range are included. The validity test comes first because an
        // invalid date has no meaningful place in the range.
        if (!ref.isValid() || ref < dataIni || ref > dataFim) continue;

        // Called after the last filter, so skipped employees use no line. If nobody passes, the
        // header is not written either.
        ProximaLinha([&] { CabecalhoComTitulos(m, QStringLiteral("RELATORIO DE FERIAS "), titulos); });
        const int l = g.LinhaAtual;
        m.EscreveTexto(l, 1, FormataD(cod, 3) + QLatin1Char(' ') + campo("NOME").asString());
        m.EscreveTexto(l, 53, Data(campo("DT_ADMIS")));
        if (avo) {
            m.EscreveTexto(l, 66, Data(campo("DT_INIFERI")) + QLatin1Char(' ') + Data(campo("DT_FINFERI")));
            m.EscreveTexto(l, 89, Data(campo("DT_IGOZFER")) + QLatin1Char(' ') + Data(campo("DT_FGOZFER")));
            m.EscreveTexto(l, 111, Data(ref));
        } else {
            m.EscreveTexto(l, 67, Data(ref) + QLatin1Char(' ') + Data(dataFolha));
            // Uses the same reference and payroll dates as the period printed beside it, so the
            // two must be changed together.
            m.EscreveTexto(l, 89, FormataD(MesesPeriodo(ref, dataFolha), 2));
        }
    }
    f.close();
    // Reached only after the whole walk; an exception raised by a row leaves the function before
    // the hand-over.
    s.Conclui();
    return true;
}

bool ImprimeRelDataNascimento(const OpcoesRelDataNascimento& o)
{
    const qint64 codIni = Inteiro(QStringLiteral("Código Inicial"), o.codigoInicial);
    const qint64 codFim = Inteiro(QStringLiteral("Código Final"), o.codigoFinal);
    const FaixaTexto nomes(o.nomeInicial, o.nomeFinal, true);
    // Only the exact text "Sim" turns dependants on; "Não" and no choice both leave them out.
    const bool comDependentes = o.dependentes == QLatin1String("Sim");

    SessaoImpressao s;
    s.EscolheDestino();
    if (!SessaoImpressao::Confirma()) return false;
    if (!s.Abre(132)) return false;
    MotorImpressao& m = s.motor();
    Globais& g = G();
    // Column 10 holds employee and dependant names alike, so the title changes with the choice
    // while the column stays.
    const std::vector<std::pair<QString, int>> titulos = {
        {comDependentes ? QStringLiteral("Nome Dependente") : QStringLiteral("Nome"), 10},
        {"Codigo", 1}, {"Cargo", 52}, {"Dt Admissao", 97}, {"Dt Nascimento", 113}};
    const auto cabecalho = [&] {
        CabecalhoComTitulos(m, QStringLiteral("RELATORIO DE FUNCIONARIO POR DATA DE NASCIMENTO"), titulos);
    };

    // The jobs are loaded once, before the walk, so each employee's job is found in memory without
    // another table search.
    CadastroEmMemoria cargos;
    cargos.Carrega(QStringLiteral("Folha"), QStringLiteral("CARGOS.db"), QStringLiteral("COD_CARGOS"),
                   {QStringLiteral("NOME_CARGO")});
    plat::Table dep(QStringLiteral("Folha"), QStringLiteral("DEPENDE.db"));
    dep.open();

    const QString tabela = QStringLiteral("CADFUN.db");
    plat::Table f(QStringLiteral("Folha"), tabela);
    f.setIndexName(IndiceOrdem(o.ordem));
    f.open();
    for (f.first(); !f.eof(); f.next()) {
        const auto campo = [&](const char* nome) { return f.fieldByName(QLatin1String(nome)); };
        const qint64 cod = listagem::LeInteiroCampo(campo("CODFUN"), tabela);
        if (cod < codIni || cod > codFim) continue;
        if (!nomes.contem(campo("NOME").asString())) continue;
        // Stricter than the vacation listing, which accepts any CONDICAO but 0; here an empty one
        // reads 0 and is dropped too.
        if (listagem::LeInteiroCampo(campo("CONDICAO"), tabela) != 1) continue;
        if (!campo("DT_AFAST").isNull()) continue;
        const qint64 calculo = listagem::LeInteiroCampo(campo("CALCULO"), tabela);
        // An empty CALCULO reads 0 and therefore passes.
        if (calculo != 0 && calculo != 1) continue;

        const QString chaveCargo = ChaveCodigo3(listagem::LeInteiroCampo(campo("CARGO"), tabela));
        const CadastroEmMemoria::Linha* cargo = cargos.Busca(chaveCargo);
        // An unknown job only raises a warning under its code; the employee is still printed. The
        // lookup comes after the filters, so employees left out cause no warnings.
        if (!cargo) s.avisos().Avisa(chaveCargo, QStringLiteral("Cargo Nao Cadastrado"));

        ProximaLinha(cabecalho);
        const int l = g.LinhaAtual;
        m.EscreveTexto(l, 1, campo("CODFUN").asString());
        m.EscreveTexto(l, 10, campo("NOME").asString());
        m.EscreveTexto(l, 52, TextoDe(cargo, QStringLiteral("NOME_CARGO")));
        m.EscreveTexto(l, 97, Data(campo("DT_ADMIS")));
        m.EscreveTexto(l, 113, Data(campo("DT_NASC")));

        if (!comDependentes) continue;
        const QString codfun = campo("CODFUN").asString();
        // Start and end are the same code, so the range holds just this employee's dependants. It
        // is replaced for each employee, and first() must follow it to stand on the new range's
        // first row.
        dep.setRange({{QStringLiteral("CODFUN"), codfun}}, {{QStringLiteral("CODFUN"), codfun}});
        for (dep.first(); !dep.eof(); dep.next()) {
            // Each dependant makes its own page check, so a family can continue on the next page,
            // under a new header but without the employee's line repeated.
            ProximaLinha(cabecalho);
            m.EscreveTexto(g.LinhaAtual, 10, dep.fieldByName(QStringLiteral("NOME_DEPEN")).asString());
            m.EscreveTexto(g.LinhaAtual, 113, Data(dep.fieldByName(QStringLiteral("DT_NASC"))));
        }
    }
    f.close();
    dep.close();
    s.Conclui();
    return true;
}

TfoRelFerias::TfoRelFerias()
    : TFormRelatorio(Opcoes(QStringLiteral("foRelFerias"), QStringLiteral("Tovian - Relatório de Férias:")))
{
    auto* f = new QFormLayout(Conteudo);
    f->setContentsMargins(16, 12, 16, 12);
    cbxOrdem = Combo(Conteudo, f, "cbxOrdem", "Ordem", {"Codigo", "Nome"}, 0);
    Edit1 = Edit(Conteudo, f, "Edit1", "Código Inicial", "000000");
    Edit2 = Edit(Conteudo, f, "Edit2", "Código Final", "999999");
    Edit3 = Edit(Conteudo, f, "Edit3", "Nome Inicial", "A");
    Edit4 = Edit(Conteudo, f, "Edit4", "Nome Final", QString(29, QLatin1Char('z')));
    MaskEdit1 = Edit(Conteudo, f, "MaskEdit1", "Data Inicial", QString());
    MaskEdit2 = Edit(Conteudo, f, "MaskEdit2", "Data Final", QString());
    for (QLineEdit* e : {MaskEdit1, MaskEdit2}) {
        // In a Qt mask 9 demands a digit and 0 merely permits one, so day and month need both
        // digits. The separators stay in text() even when nothing was typed.
        e->setInputMask(QStringLiteral("99/99/0000;_"));
        plat::setMaskClickRule(e);
    }
    Edit5 = Edit(Conteudo, f, "Edit5", "Periodo", QString());
    // Starts with no choice, which prints the same layout as "Vencimento".
    ComboBox1 = Combo(Conteudo, f, "ComboBox1", "Tipo", {"Vencimento", "Avo"}, -1);
    // This listing keeps a sizeable border. Its flags are set before the placement is
    // restored: set after it, they place the window anew and it crept at every opening.
    setWindowFlags(Qt::Window);
    FormCreate();
    // Removes the size limits so that the border can be dragged; QWIDGETSIZE_MAX is Qt's value for
    // no maximum.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TfoRelFerias::BotaoImprimirClick()
{
    OpcoesRelFerias o;
    o.ordem = cbxOrdem->currentText();
    o.codigoInicial = Edit1->text();
    o.codigoFinal = Edit2->text();
    o.dataInicial = MaskEdit1->text();
    o.dataFinal = MaskEdit2->text();
    o.tipo = ComboBox1->currentText();
    // The options are captured by reference, so the callback must run before this method returns;
    // it cannot be stored for later.
    ImprimeEFecha(this, [&] { return ImprimeRelFerias(o); });
}

TfoRelFuncDataNasci::TfoRelFuncDataNasci()
    : TFormRelatorio(Opcoes(QStringLiteral("foRelFuncDataNasci"),
                            QStringLiteral("Tovian - Relatório de Funcionários por Data Nascimento:")))
{
    auto* f = new QFormLayout(Conteudo);
    f->setContentsMargins(16, 12, 16, 12);
    cbxOrdem = Combo(Conteudo, f, "cbxOrdem", "Ordem", {"Codigo", "Nome"}, 0);
    Edit1 = Edit(Conteudo, f, "Edit1", "Código Inicial", "000000");
    Edit2 = Edit(Conteudo, f, "Edit2", "Código Final", "999999");
    Edit4 = Edit(Conteudo, f, "Edit4", "Nome Inicial", "A");
    // The name range of this form is Edit4 and Edit5, and there is no Edit3; the print button
    // reads them in that order.
    Edit5 = Edit(Conteudo, f, "Edit5", "Nome Final", QString(26, QLatin1Char('z')));
    ComboBox1 = Combo(Conteudo, f, "ComboBox1", "Emite Dependentes", {"Sim", "Não"}, -1);
    FormCreate();
}

void TfoRelFuncDataNasci::BotaoImprimirClick()
{
    OpcoesRelDataNascimento o;
    o.ordem = cbxOrdem->currentText();
    o.codigoInicial = Edit1->text();
    o.codigoFinal = Edit2->text();
    o.nomeInicial = Edit4->text();
    o.nomeFinal = Edit5->text();
    o.dependentes = ComboBox1->currentText();
    ImprimeEFecha(this, [&] { return ImprimeRelDataNascimento(o); });
}

void RegistraListagensFuncionarios()
{
    // The callbacks build a new form at each call, so nothing is created at registration.
    RegistraForm(QStringLiteral("TfoRelFerias"), [] { return new TfoRelFerias(); });
    RegistraForm(QStringLiteral("TfoRelFuncDataNasci"), [] { return new TfoRelFuncDataNasci(); });
}
