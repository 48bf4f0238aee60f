// The master-table screens: every member opened from its menu command on a fresh company
// folder, a row inserted, edited and deleted through its controls with the audit texts;
// then the members that depart from the template.
#include "cadastrofixture.h"
#include "registration/membros.h"
#include "registration/registro.h"
#include "shell/comandos.h"
#include "shell/layouts.h"
#include "shell/relatoriopadrao.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <array>

using plat::ScriptedMessages;

namespace {

// A member as the system states it.
struct Caso {
    // Class name with its leading T. It finds the menu command and the member's description, and
    // without the T it is the window's object name and the one written in the audit.
    const char* classe;
    const char* tabela;
    const char* nome;
    const char* titulo;
    // The first four are compared with the member's description and the fifth with the menu
    // command's permission. The test grants the whole list at once.
    QStringList permissoes;   // insert, edit, delete, list ("" none), the menu's access
    const char* codigo;       // "" none
    // The control expected to have the focus when an edit starts, and also when an insert starts
    // if codigo is "".
    const char* foco;
    QStringList rotulos;      // the captions in field order
    // Entries 0, 1 and 2 are the openings. From entry 3 on, odd positions hold field names and
    // even ones literals. A list of just three entries means the audit carries no row data, as for
    // TfoCadFilial.
    QStringList log;          // insert, edit and delete openings, then field, literal, field...
    // A member that gives no size expects this one. TfoCadHistAfastamento and TfoCadHistFolhaPag
    // state their own.
    QSize tamanho{844, 587};
};

QString u(const char* s) { return QString::fromUtf8(s); }
// GoogleTest finds this overload by argument-dependent lookup and prints the class name for a
// parameter instead of its raw bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.classe; }

// The cases in the order of DescricoesMembros(), since one test compares the two lists position by
// position. A new member needs its case at the same place in both.
const std::vector<Caso>& casos()
{
    static const std::vector<Caso> c = {
        {"TfoCadBancos", "BANCO.db", "Bancos", "Relatório de Bancos",
         {"Fol-IncCadBco", "Fol-AltCadBco", "Fol-ExcluirCadBco", "", "Fol-AcessoCadBco"}, "DbeCod", "DbeNumero",
         {"Cod Banco", "Numero", "Agência", "Nome", "Nome Agência", "Endereço", "Cidade", "Estado", "Cep", "Abrev",
          "Conta", "Dias Acresc.", "Ini Arq Rem", "Tipo Doc", "Nsa"},
         {"Inclusão de cadastro de banco |Codigo: ", "Edição de cadastro de banco |Codigo: ",
          "Exclusão de cadastro de banco |Codigo: ", "COD_BANCO", " |Nome): ", "NOME", " |Ag: ", "AGENCIA"}},
        {"TfoCadCargos", "CARGOS.db", "Cargos", "Relatório de Cargos:",
         {"Fol-IncCadCargos", "Fol-AltCadCargos", "Fol-ExcluirCadCargos", "Fol-ImprimirCadCargos",
          "Fol-AcessoCadCargos"},
         "DbeCod", "DbeNome", {"Codigo", "Nome", "% Aposentadoria", "Ocorrencia"},
         {"Inclusão de cadastro de cargos |Codigo: ", "Edição de cadastro de cargos |Codigo: ",
          "Exclusão de cadastro de cargos |Codigo: ", "COD_CARGOS", "|Nome: ", "NOME_CARGO", "|Ocorrencia: ",
          "COD_OCORRE", "|Perc Aposent: ", "PERC_APOSE"}},
        {"TfoCadCentroCusto", "CENTCUST.db", "Centro de Custo", "Relatório de Centro de Custo:",
         {"Fol-IncCadCentroCusto", "Fol-AltCadCentroCusto", "Fol-ExcluirCadCentroCusto", "Fol-ImprimirCadCentroCusto",
          "Fol-AcessoCadCentroCusto"},
         "DbeCod", "DbeNome", {"Codigo", "Descrição"},
         {"Inclusão de Centro de Custo |Codigo: ", "Edição de Centro de Custo |Codigo: ",
          "Exclusão de cadastro de Centro de Custo |Codigo: ", "COD_CCUSTO", "|Descr.: ", "DESC_CUSTO"}},
        {"TfoCadDependentes", "DEPENDE.db", "Dependentes", "Relatório de DEPENDE:",
         {"Fol-IncCadDependentes", "Fol-AltCadDependentes", "Fol-ExcluirCadDependentes", "Fol-ImprimirCadDependentes",
          "Fol-AcessoCadDependentes"},
         "DbeCod", "DbeNumero", {"Funcionario", "Numero", "Nome Dependente", "Data Nascimento", "Anos IRPF"},
         {"Inclusão de cadastro de dependente |Func: ", "Edição de cadastro de dependente |Func: ",
          "Exclusão de cadastro de dependente |Func: ", "CODFUN", "|Num: ", "NUMERO", "|Nome Dependente: ",
          "NOME_DEPEN", "|Dt Nasc: ", "DT_NASC", "|Anos IRPF: ", "ANOS_IRPF"}},
        {"TfoCadHistAfastamento", "HISTAFAS.db", "Historicos de Afastamento", "Relatório de Historicos de Afastamento:",
         {"Fol-IncCadHistAfastamento", "Fol-AltCadHistAfastamento", "Fol-ExcluirCadHistAfastamento",
          "Fol-ImprimirCadHistAfastamento", "Fol-AcessoCadHistAfastamento"},
         "DbeCod", "DbeNome", {"Codigo", "Nome", "Calcula 13º", "Calcula Ferias", "Calc. Normal", "Codigo RAIS", "Tipo"},
         {"Inclusão de cadastro de historico de afastamento |Codigo: ",
          "Edição de cadastro de historico de afastamento |Codigo: ",
          "Exclusão de cadastro de historico de afastamento |Codigo: ", "HCODIGO", "|Descr.: ", "HNOME", "|13º: ",
          "CALC13", "|Ferias: ", "CALCFERIAS", "|Normal: ", "CALCNORMAL", "|Rais: ", "CODIGORAIS"},
         {818, 615}},
        {"TfoCadHistFolhaPag", "HISTFP.db", "Hist. Folha", "Relatório de HISTFP:",
         {"Fol-IncCadHistFolhaPag", "Fol-AltCadHistFolhaPag", "Fol-ExcluirCadHistFolhaPag",
          "Fol-ImprimirCadHistFolhaPag", "Fol-AcessoCadHistFolhaPag"},
         "DbeCod", "DbeNome",
         {"Codigo", "Descrição", "Flag 13º", "Flag Insalubr. Férias", "Flag Insalub. Normal", "Reflexo Ad",
          "Reflexo 100", "Reflexo 70", "Reflexo 60", "Reflexo 50", "Férias Normal", "Férias Vencidas",
          "Férias Proporcionais", "Flag 13º Normal", "13º Av. Prev", "Flag INPS", "Flag IRPF", "Flag FGTS",
          "Flag INSS", "HFLAGMED", "Percentual", "Prov. Desc", "Parametro", "Flag Acum Normal", "Flag Acum 13º",
          "Flag Acum Fev", "Flag Acum Bs Ir", "Flag Acumula IRPF", "Flag Periculosidade"},
         {"Inclusão de cadastro de historicos da folha ", "Edição de cadastro de historicos da folha ",
          "Exclusão de cadastro de historicos da folha ", "HCODIGO", " Nome: ", "HNOME", " |Parametro: ",
          "HPARAMETRO"},
         {999, 587}},
        {"TfoCadLinhas", "LINHA.db", "Linhas", "Relatório de Linhas:",
         {"Fol-IncCadLinhas", "Fol-AltCadLinhas", "Fol-ExcluirCadLinhas", "Fol-ImprimirCadLinhas",
          "Fol-AcessoCadLinhas"},
         "DbeCod", "DbeNome", {"Codigo", "Nome", "Valor"},
         {"Inclusão de cadastro de linhas |Codigo: ", "Edição de cadastro de linhas |Codigo: ",
          "Exclusão de cadastro de linhas |Codigo: ", "CODIGO", "|Nome: ", "NOME", "|Valor: ", "VALOR"}},
        {"TfoCadOcorrenFixa", "FIXAOCOR.db", "Ocorrência Fixa", "Relatório de Ocorrência Fixa:",
         {"Fol-IncCadOcorrenFixa", "Fol-AltCadOcorrenFixa", "Fol-ExcluirCadOcorrenFixa", "Fol-ImprimirCadOcorrenFixa",
          "Fol-AcessoCadOcorrenciaFixa"},
         "DbeCod", "DbeNome", {"Codigo", "Descrição", "Histórico", "Valor"},
         {"Inclusão de cadastro de ocorrencia fixa |Codigo: ", "Edição de cadastro de ocorrencia fixa |Codigo: ",
          "Exclusão de cadastro de ocorrencia fixa |Codigo: ", "FCODIGO", "|Descr.: ", "FDESCRICAO", "|Histo.: ",
          "FHISTORICO", "|Valor: ", "FVALOR"}},
        {"TfoCadPlantoes", "PLANTOES.db", "Plantões", "Relatório de Plantões:",
         {"Fol-IncCadPlantoes", "Fol-AltCadPlantoes", "Fol-ExcluirCadPlantoes", "Fol-ImprimirCadPlantoes",
          "Fol-AcessoCadPlantoes"},
         "DbeCod", "DbeNome",
         {"Codigo", "Nome", "Horas Normais", "Adic. Noturno 40%", "Nro Hrs Extras 50%", "Nro Hrs Extras 100%",
          "Hrs 40% Not 50%", "Hrs 40% Not 100%", "Nro Horas Redução Not", "Total Hrs Plantão", "Calc Lei 3999"},
         {"Inclusão de cadastro de plantões |Codigo: ", "Edição de cadastro de plantões |Codigo: ",
          "Exclusão de plantões |Codigo: ", "COD_PLANTA", "|Nome: ", "NOME"}},
        {"TfoCadResponsavel", "RESPONSA.db", "Responsável", "Relatório de Responsável:",
         {"Fol-IncCadResponsavel", "Fol-AltCadResponsavel", "Fol-ExcluirCadResponsavel", "Fol-ImprimirCadResponsavel",
          "Fol-AcessoCadResponsavel"},
         "DbeCod", "DbeNome",
         {"Código", "Nome", "Endereço", "Numero", "Complemento", "Cidade", "Bairro", "Uf", "Cep", "DDD Fone", "Fone",
          "Tipo", "Cnpj", "Contato", "Email", "Cidade", "DDD Fax", "Fax"},
         {"Inclusão de cadastro de responsaveis |Codigo: ", "Edição de cadastro de responsaveis |Codigo: ",
          "Exclusão de cadastro de responsaveis |Codigo: ", "COD_RES", " |Nome: ", "NOME"}},
        {"TfoCadSindicatos", "SINDICAT.db", "Sindicatos", "Relatório de Sindicatos:",
         {"Fol-IncCadSindicatos", "Fol-AltCadSindicatos", "Fol-ExcluirCadSindicatos", "Fol-ImprimirCadSindicatos",
          "Fol-AcessoCadSindicatos"},
         "DbeCod", "DbeNome", {"Codigo", "Nome", "Cnpj"},
         {"Inclusão de cadastro de sindicatos |Codigo: ", "Edição de cadastro de sindicatos |Codigo: ",
          "Exclusão de cadastro de sindicatos |Codigo: ", "COD_SIND", "|Nome: ", "NOME_SIND", " |Cnpj: ", "CNPJ"}},
        {"TfoCadTomador", "TOMADOR.db", "Tomador", "Relatório de Tomador:",
         {"Fol-IncCadTomador", "Fol-AltCadTomador", "Fol-ExcluirCadTomador", "Fol-ImprimirCadTomador",
          "Fol-AcessoCadTomador"},
         "DbeCod", "DbeNome",
         {"Codigo", "Nome", "Endereço", "Cidade", "Bairro", "Uf", "Cep", "Tipo", "Cnpj", "Observação", "Retenção",
          "Faturas"},
         {"Inclusão de cadastro de tomador |Codigo: ", "Edição de cadastro de tomador |Codigo: ",
          "Exclusão de cadastro de tomador |Codigo: ", "COD_TOMAD", " |Nome: ", "NOME"}},
        {"TfoCadAfastFun", "AFASTFUN.db", "Afastamento de Funcionários", "Relatório de Afastamento de Funcionários:",
         {"Fol-IncCadAfastFun", "Fol-AltCadAfastFun", "Fol-ExcluirCadAfastFun", "Fol-ImprimirCadAfastFun",
          "Fol-AcessoCadAfastFun"},
         "DbeCod", "DbeNome",
         {"Codigo Funcionário", "Nome Funcionario", "Historico", "Desc. Hist. Afastamento", "Data", "Causa Rescisão"},
         {"Inclusão de cadastro de afastamento de funcionarios |Cod Fun: ",
          "Edição de cadastro de afastamento de funcionarios |Cod Fun: ",
          "Exclusão de afastamento de funcionarios |Cod Fun: ", "CODFUN", "|Histo Afast: ", "HCODIGO", "|Causa: ",
          "CAUS_RESC", "|Data: ", "DATA"}},
        {"TfoCadTabelas", "TABELAS.db", "Tabelas", "Relatório de Tabelas:",
         {"Fol-Fol-IncCadTabelas", "Fol-Fol-AltCadTabelas", "Fol-Fol-ExcluirCadTabelas", "Fol-Fol-ImprimirCadTabelas",
          "Fol-AcessoCadTabelas"},
         "DbeCod", "DBEdit1",
         {"Codigo", "Coluna 1", "Coluna 2", "Coluna 3", "Coluna 4 - Dedução ou 2ª Cota"},
         {"Inclusão de cadastro de tabelas |Codigo: ", "Edição de cadastro de tabelas |Codigo: ",
          "Exclusão de cadastro de tabelas |Codigo: ", "COD_TABELA", "|Col1: ", "COL1_TAB", "|Col2: ", "COL2_TAB",
          "|Col3: ", "COL3_TAB", "|Col4: ", "COL4_TAB"}},
        {"TfoCadFuncTomador", "FUNTOMAD.db", "Func.Tomador", "Relatório de Func. Tomador:",
         {"Fol-IncCadFuncTomador", "Fol-AltCadFuncTomador", "Fol-ExcluirCadFuncTomador", "Fol-ImprimirCadFuncTomador",
          "Fol-AcessoCadFuncTomador"},
         "", "DbeAnoMes",
         {"Ano / Mês", "Codigo Funcionario", "Nome Funcionário", "Tomador", "Valor", "Valor 13º", "Pis",
          "Valor Afast.", "Nome Tomador"},
         {"Inclusão de cadastro de funcionario tomador |AnoMes: ", "Edição de cadastro de funcionario tomador |AnoMes: ",
          "Exclusão de cadastro de funcionario tomador |AnoMes: ", "ANOMES", "|CodFun: ", "CODFUN", "|Valor: ", "VALOR",
          "|Valor13: ", "VALOR13", "|Valor Afast: ", "VALORAFAST", "|Pìs: ", "PIS"}},
        {"TfoCadMovPlant", "MOVPLANT.db", "Mov. Plantões", "Relatório de Mov. Plantões:",
         {"Fol-IncCadMovPlant", "Fol-AltCadMovPlant", "Fol-ExcluirCadMovPlant", "Fol-ImprimirCadMovPlant",
          "Fol-AcessoCadMovPlant"},
         "", "DbeAno",
         {"Ano", "Mês", "Tipo Folha", "Codigo Funcionario", "Nome Funcionário", "Codigo Plantão", "Nome Plantão",
          "Quantidade", "Flag"},
         {"Inclusão de cadastro de movimento de plantões |Ano: ", "Edição de cadastro de movimento de plantões |Ano: ",
          "Exclusão de cadastro de movimento de plantões |Ano: ", "PLANT_ANO", "|Mes: ", "PLANT_MES", "|Cod Fun: ",
          "CODFUN", "|Tipo Folha: ", "TIPOFOLHA", "|Quant.: ", "QUANTIDADE", "|Flag: ", "FLAG"}},
        {"TfoCadSefip", "SEFIP.db", "Sefip", "Relatório de Sefip:",
         {"Fol-IncCadSefip", "Fol-AltCadSefip", "Fol-ExcluirCadSefip", "Fol-ImprimirCadSefip", "Fol-AcessoCadSefip"},
         "DbeCod", "DbeNome", {"Cnpj", "Nome", "Tipo"},
         {"Inclusão de cadastro de sefip |Cnpj: ", "Edição de cadastro de cadastro de sefip |Cnpj: ",
          "Exclusão de cadastro de sefip |Cnpj: ", "CGC", "|Nome: ", "NOME", "|Tipo: ", "TIPO"}},
        {"TfoCadFilial", "FILIAL.db", "Filial", "Relatório de Filial:",
         {"Fol-IncCadFilial", "Fol-AltCadFilial", "Fol-ExcluirCadFilial", "Fol-ImprimirCadFilial",
          "Fol-AcessoCadFilial"},
         "DbeCod", "DbeNome",
         {"Codigo", "Nome", "Fone", "Fax", "Endereço", "Numero", "Cidade", "Bairro", "Uf", "Cep", "Cnpj",
          "Insc. Estadual", "Horas Mês", "Horas Desc.", "Teto Inss", "V Associac", "Data Folha", "Tipo Folha",
          "Valor Mínimo", "Arredonda", "Banco Ag. Fgts", "Hist Aux. Natal", "Hist. Sal. Maternidade", "% Empresa GPS",
          "% Terceiro GPS", "Cod Sat", "Cod FPAS", "Cod FGTS", "Cnae", "Tipo Quin", "Tipo Asso", "Tipo Diss",
          "Tipo Comissão", "Simples", "Cod Paga Inss", "Cod Cidade", "% Prolab", "Alteração Endereço",
          "Alteração Cnae", "% Filantropia", "Modalidade"},
         {"Inclusão de cadastro de ", "Edição de cadastro de ", "Exclusão de cadastro de "}},
    };
    return c;
}

// Gives an empty string when nothing has the focus, so a comparison fails with a readable text
// instead of dereferencing null.
QString foco() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

// The entries in list order, so a comparison checks their order as well as their texts.
QStringList itensDe(QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

} // namespace

// Base of the member tests. It registers the forms for each test, opens a member through its menu
// command and types into its panel. texto and linhas read the company folder through tables of
// their own, so they see what was stored and not what the form shows.
class MembroTest : public CadastroTest {
protected:
    void SetUp() override
    {
        CadastroTest::SetUp();
        // The company folder as the converter leaves it: every table empty.
        plat::Table cargos(pasta, "CARGOS.db");
        // A row left in CARGOS would break the checks that count the whole table: the grid must
        // start with no rows and hold exactly one after the insert.
        cargos.open();
        cargos.emptyTable();
        // The registry is one instance shared by the whole process, so it is emptied before the
        // members register and again in TearDown. No form or registration passes from one test to
        // the next.
        RegistroForms::instancia().limpa();
        RegistraFormsCadastro();
    }
    void TearDown() override
    {
        CadastroTest::TearDown();
        RegistroForms::instancia().limpa();
    }

    // A member's screen as its menu command opens it, shown.
    TfoCadastro* abreMembro(const QString& classe)
    {
        // The pointer is used after the loop, so the list behind ComandosMenu() must outlive the
        // call. The loop does not stop at a match: if two commands named the same class, the last
        // would be taken.
        const ComandoMenu* cmd = nullptr;
        for (const ComandoMenu& c : ComandosMenu())
            if (c.classe == classe) cmd = &c;
        EXPECT_NE(cmd, nullptr) << classe.toStdString();
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // above and null goes back to the caller, which asserts on it before using the form.
        if (!cmd) return nullptr;
        // The cast gives null both when the command opened nothing and when it opened a form that
        // is not a TfoCadastro.
        auto* f = qobject_cast<TfoCadastro*>(ExecutaComando(*cmd).data());
        EXPECT_NE(f, nullptr) << classe.toStdString();
        if (f) {
            // Qt reports a focus widget only while one of the application's windows is active, so
            // the focus checks and the keystrokes sent to the focus widget depend on this wait.
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        }
        return f;
    }

    // The stored row's field texts (the audit shows the fields' edit texts).
    QString texto(const QString& tabela, const QString& campo) const
    {
        // Reads the first row only, so it suits tables that hold a single row. An empty table
        // gives an empty string. The text is the display form: 100.5 reads "100,5" and 4 March
        // 2024 reads "04/03/2024".
        plat::Table t(pasta, tabela);
        t.open();
        t.first();
        return t.eof() ? QString() : t.fieldByName(campo).displayText();
    }
    int linhas(const QString& tabela) const
    {
        // Counts the stored rows whatever the form has filtered: after a search that empties the
        // grid this still returns 1.
        plat::Table t(pasta, tabela);
        t.open();
        return t.recordCount();
    }
    QString logEsperado(const Caso& c, int abertura) const
    {
        // Builds the text from the row as it is stored at the time of the call, so call it after a
        // save and before a delete. For TfoCadCentroCusto and abertura 0 it joins log[0], the
        // value of COD_CCUSTO, "|Descr.: " and the value of DESC_CUSTO.
        QString r = c.log[abertura];
        for (int i = 3; i < c.log.size(); ++i) r += (i % 2 == 1) ? texto(c.tabela, c.log[i]) : c.log[i];
        return r;
    }

    static QString campoDe(QWidget* w)
    {
        // The dynamic_cast gives null for a null widget as well as for one that is not bound to a
        // field, and both come back as an empty string.
        auto* b = dynamic_cast<plat::BoundControl*>(w);
        return b ? b->fieldName() : QString();
    }

    // A postcode's digits, or a document number with right check digits (a wrong one asks).
    static QString digitos(const QString& campo, int n)
    {
        // Two different numbers for each document, so that the insert (n = 0) and the edit (n = 1)
        // store different values.
        const std::pair<const char*, std::array<const char*, 2>> documentos[] = {
            {"CNPJ", {"11222333000181", "12345678000195"}},
            {"CGC", {"11222333000181", "12345678000195"}},
            {"PIS", {"12345678900", "10000000008"}},
            {"CPF", {"52998224725", "11144477735"}},
        };
        // The field name is compared without regard to case and n % 2 picks the number: PIS with n
        // = 1 gives 10000000008.
        for (const auto& [nome, numeros] : documentos)
            if (campo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0) return QString::fromLatin1(numeros[size_t(n % 2)]);
        // Any other field with a digit mask gets 12345 for n = 0 and 12346 for n = 1.
        return QString::number(12345 + n);
    }

    // Types a value into every edit of the panel that takes one, as the user would; the value
    // fits the field (n gives the variant), and each list takes its second entry.
    void preenche(TfoCadastro* f, int n)
    {
        // The form's own table, read here for the types and sizes of its fields, which decide what
        // can be typed.
        const plat::Table& t = f->controle().TabelaPadraoForm;
        for (const ControlePainel& c : f->descricao().controles) {
            QWidget* w = f->controle(c.nome);
            // This leaves the code control alone during an edit, when it is disabled, so the row
            // keeps the code given at the insert.
            if (!w->isEnabled()) continue;
            if (auto* e = qobject_cast<plat::DbDateEdit*>(w)) {
                // 5 February 2024 for n = 0 and 6 February for n = 1. The date is set from code,
                // so it is then written to the field explicitly.
                e->setDate(QDate(2024, 2, 5 + n));
                e->writeToField();
            } else if (auto* e = qobject_cast<plat::DbEdit*>(w)) {
                const int i = t.fieldIndex(c.campo);
                // A control whose field is not in the table has no type or size to go by. The
                // check on i also keeps a negative index from becoming a huge size_t in the next
                // line.
                if (i < 0 || e->isReadOnly()) continue;
                const plat::FieldDef& d = t.fieldDefs()[size_t(i)];
                QString v;
                // The mask is looked at before the field type, because a field with a mask accepts
                // digits and the k of the Alpha text is not one.
                if (!e->digitMasks().isEmpty()) v = digitos(c.campo, n);
                else switch (d.type) {
                // The text is cut to the field's size: NOME with n = 0 gives k0NOME, and a
                // two-character field gives k0. A one-character field gets k in both variants, so
                // it does not change between insert and edit.
                case plat::FieldType::Alpha: v = (QStringLiteral("k%1").arg(n) + c.campo).left(d.size); break;
                // A comma is the decimal separator: 12,5 for n = 0 and 13,5 for n = 1.
                case plat::FieldType::Number: v = QStringLiteral("%1,5").arg(12 + n); break;
                default: v = QString::number(3 + n); break;
                }
                e->setTextAsTyped(v);
            } else if (auto* e = qobject_cast<plat::DbFixedCombo*>(w)) {
                // The second entry for n = 0 and the third for n = 1, wrapping round: with two
                // entries n = 1 gives index 0. The list must have at least one entry, or the
                // remainder divides by zero.
                const int i = (1 + n) % e->count();
                e->setCurrentIndex(i);
                // setCurrentIndex does not emit activated, which Qt sends only for a choice made
                // by the user, so it is emitted here to stand for that choice.
                emit e->activated(i);
            }
        }
    }
};

// Runs the common test once for each Caso, on the fixture of the member tests.
class MembroCasoTest : public MembroTest, public ::testing::WithParamInterface<Caso> {};

// One row goes through the whole cycle: inserted with variant 0, edited with variant 1, hidden by
// a search, then deleted. Each step relies on the one before, and the audit list grows from one
// entry to three, so a step added in between shifts the indexes used below.
TEST_P(MembroCasoTest, OpensFromItsMenuInsertsEditsAndDeletesWithItsAuditTexts)
{
    const Caso& c = GetParam();
    const DescricaoCadastro* d = DescricaoMembro(c.classe);
    ASSERT_NE(d, nullptr);
    // The class without its T: TfoCadBancos gives foCadBancos. The window, the grid and the audit
    // entries use this form of the name.
    const QString janela = QString::fromLatin1(c.classe).mid(1);
    EXPECT_EQ(d->tabela, c.tabela);
    EXPECT_EQ(d->tituloListagem, u(c.titulo));
    EXPECT_EQ(QStringList({d->permissaoInserir, d->permissaoAlterar, d->permissaoExcluir, d->permissaoListar}),
              c.permissoes.mid(0, 4));
    const ComandoMenu* cmd = nullptr;
    for (const ComandoMenu& m : ComandosMenu())
        if (m.classe == c.classe) cmd = &m;
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->permissao, c.permissoes[4]);
    // Grants the five names together, so no step below is refused for lack of a permission.
    concede(c.permissoes);

    // Collects the messages the form shows and supplies the answers to its questions. An empty
    // list after a save proves that nothing was refused or asked.
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro(c.classe);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), janela);
    EXPECT_EQ(f->DbGrid->objectName(), "DbGrid_" + janela);
    EXPECT_EQ(RegistroForms::instancia().formAtual(c.classe), f);
    EXPECT_EQ(f->JVLG_TituloJanela->text(), QString(18, ' ') + "Cadastro e Consulta de " + u(c.nome) + ":");
    EXPECT_EQ(f->size(), c.tamanho);
    QStringList titulos;
    for (int i = 0; i < f->DbGrid->model()->columnCount(); ++i)
        titulos << f->DbGrid->model()->headerData(i, Qt::Horizontal).toString();
    // The grid titles and the search list below must show the same captions in the same order. A
    // repeated caption stays repeated: TfoCadResponsavel has Cidade twice.
    EXPECT_EQ(titulos, c.rotulos);
    EXPECT_EQ(itensDe(f->CbxComboCampoPesquisa), c.rotulos);
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 0);

    // Insert: the code control (or the focus control) takes the focus.
    f->Act_Inserir->trigger();
    ASSERT_TRUE(f->JVLG_PainelCadastro->isVisible());
    // *c.codigo is the first character, which is the terminator for "". TfoCadFuncTomador and
    // TfoCadMovPlant have no code control, so their focus control is expected here.
    EXPECT_EQ(foco(), QString::fromLatin1(*c.codigo ? c.codigo : c.foco));
    EXPECT_EQ(f->size(), c.tamanho);   // the panel fits the window
    preenche(f, 0);
    // Taken while the panel is open and filled. The picture is for looking at: no check depends on
    // it or on whether it was saved.
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/membro_%1_insercao.png").arg(janela));
    f->BotaoGravar->click();
    ASSERT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    ASSERT_EQ(linhas(c.tabela), 1);
    // Kept in a variable because the edit overwrites the row, and this text is compared with the
    // edited one further down.
    const QString inclusao = logEsperado(c, 0);
    EXPECT_EQ(auditoria(), QStringList({"I:" + janela + ":" + inclusao}));
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 1);

    // Edit: the code control disabled, the focus on the edit's control; new texts logged.
    f->Act_Alterar->trigger();
    ASSERT_TRUE(f->JVLG_PainelCadastro->isVisible());
    if (*c.codigo) {
        // During an edit the code cannot be typed over. Members without a code control are covered
        // by ChaveEditavelTest.
        EXPECT_FALSE(f->controle(c.codigo)->isEnabled());
    }
    EXPECT_EQ(foco(), QString::fromLatin1(c.foco));
    // The second variant, so that the stored texts differ from those of the insert.
    preenche(f, 1);
    f->BotaoGravar->click();
    ASSERT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    ASSERT_EQ(linhas(c.tabela), 1);
    ASSERT_EQ(auditoria().size(), 2);
    EXPECT_EQ(auditoria()[1], "E:" + janela + ":" + logEsperado(c, 1));
    // With only the three openings there is no row text to compare: both sides would be empty and
    // the check below would fail.
    if (c.log.size() > 3) {
        // The openings are cut off first. They differ by themselves, as Inclusão and Edição do,
        // and would hide an edit that changed nothing.
        EXPECT_NE(logEsperado(c, 1).mid(c.log[1].size()), inclusao.mid(c.log[0].size()));
    }

    // A search that leaves the grid empty: F3 and F4 find no row to act on, although the
    // table's cursor stands on the row.
    f->CbxComboCampoPesquisa->setCurrentIndex(0);
    f->CbxComboCampoPesquisaClick(0);
    // A text that no field can contain, since preenche types no # character.
    QTest::keyClicks(f->ePesquisarPor, "#nada#");
    ASSERT_EQ(f->DbGrid->model()->rowCount(), 0);
    f->Act_Alterar->trigger();
    EXPECT_FALSE(f->controle().pendente());
    EXPECT_FALSE(f->JVLG_PainelCadastro->isVisible());
    // A Yes is ready although no question is expected. If the command asked after all, the row
    // would be deleted and the checks on the row count and the audit would show it.
    msgs.answer(plat::BtnYes);
    f->Act_Excluir->trigger();
    EXPECT_EQ(linhas(c.tabela), 1);
    EXPECT_EQ(auditoria().size(), 2);
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    // Brings the row back into the grid, which the delete needs: with an empty grid the command
    // has nothing to act on.
    f->Act_LimpaFiltros->trigger();
    ASSERT_EQ(f->DbGrid->model()->rowCount(), 1);

    // Delete, confirmed.
    const QString exclusao = "X:" + janela + ":" + logEsperado(c, 2);
    // The expected text was read just above, while the row still existed. After the delete texto
    // would return empty strings.
    msgs.answer(plat::BtnYes);
    f->Act_Excluir->trigger();
    EXPECT_EQ(linhas(c.tabela), 0);
    ASSERT_EQ(auditoria().size(), 3);
    EXPECT_EQ(auditoria()[2], exclusao);
    EXPECT_EQ(f->DbGrid->model()->rowCount(), 0);
}

// The class name becomes the suffix of the test name, so it must be unique among the cases and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Membros, MembroCasoTest, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.classe); });

// Keeps the case list and the member list in step: a member added to one and not to the other
// fails here.
TEST_F(MembroTest, EveryMasterTableHasItsMemberAndEnablesItsCommand)
{
    // An ASSERT, because the loop indexes both lists with the same i and must not run when their
    // sizes differ.
    ASSERT_EQ(DescricoesMembros().size(), casos().size());
    for (size_t i = 0; i < casos().size(); ++i) {
        EXPECT_EQ(DescricoesMembros()[i].classe, casos()[i].classe);
        EXPECT_TRUE(RegistroForms::instancia().registrado(casos()[i].classe)) << casos()[i].classe;
    }
    // An unknown class gives null and not a default description.
    EXPECT_EQ(DescricaoMembro("TfoCadNaoHa"), nullptr);
}

namespace {
// Null when the control does not exist or is not a DbEdit. The callers use the result directly, so
// the name must be that of an edit.
plat::DbEdit* edit(TfoCadastro* f, const char* nome) { return qobject_cast<plat::DbEdit*>(f->controle(nome)); }
} // namespace

// Uses two rows with the same code to show that the code of a bank is not unique, then lists them
// with no list permission granted. TfoCadCargos is the contrast: it has a list permission and must
// refuse.
TEST_F(MembroTest, BanksListWithoutAPermissionAndAcceptTwoRowsWithOneCode)
{
    // The user's groups hold the insert name only: no bank list permission exists to ask.
    concede({"Fol-IncCadBco"});
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro("TfoCadBancos");
    ASSERT_NE(f, nullptr);
    for (const char* nome : {"BANCO X", "BANCO Y"}) {
        f->Act_Inserir->trigger();
        edit(f, "DbeCod")->setTextAsTyped("001");
        edit(f, "Dbe_NOME")->setTextAsTyped(nome);
        edit(f, "Dbe_AGENCIA")->setTextAsTyped("1234");
        f->BotaoGravar->click();
    }
    ASSERT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    // The unpaired bracket in "|Nome): " belongs to the expected text and matches the literal in
    // the TfoCadBancos case. value(0) gives an empty string if nothing was logged, so the check
    // fails without an index error.
    EXPECT_EQ(auditoria().value(0), QString::fromUtf8("I:foCadBancos:Inclusão de cadastro de banco |Codigo: 001 |Nome): "
                                                      "BANCO X |Ag: 1234"));
    EXPECT_EQ(linhas("BANCO.db"), 2);
    // Column 3 is Nome. Both rows show although they share the code 001.
    EXPECT_EQ(colunaGrid(f, 3), QStringList({"BANCO X", "BANCO Y"}));

    MotorGravado motor;
    ListaComMotor(f, motor);
    // The bank's grid holds more columns than a page: those left out are named before the question.
    EXPECT_EQ(msgs.texts(), QStringList({MsgColunasForaDaPagina({"Ini Arq Rem", "Tipo Doc", "Nsa"}, 100), "Confirma Emissao"}));
    EXPECT_EQ(G().TituloRelatorio, QString::fromUtf8("Relatório de Bancos"));
    EXPECT_EQ(motor.cabecalhos.value(0), QString::fromUtf8("Relatório de Bancos"));
    // Searches all the recorded texts, so the check does not depend on where on the page the name
    // was printed.
    EXPECT_TRUE(std::any_of(motor.textos.begin(), motor.textos.end(), [](const auto& t) { return t.second == "BANCO Y"; }));

    // Another member asks its list permission, which this user lacks.
    TfoCadastro* cargos = abreMembro("TfoCadCargos");
    ASSERT_NE(cargos, nullptr);
    MotorGravado outro;
    // The messages of the bank's report are still in the list and would upset the count below.
    msgs.shown.clear();
    ListaComMotor(cargos, outro);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.contains(QString::fromUtf8("permissão")));
    // No heading was recorded, so the refusal came before any printing.
    EXPECT_TRUE(outro.cabecalhos.isEmpty());
}

// The names with a single prefix must be refused and the doubled one accepted, so correcting the
// prefix in the member's description would fail here.
TEST_F(MembroTest, RateTablesAskTheirNamesWithTheDoubledPrefix)
{
    concede({"Fol-IncCadTabelas", "Fol-AltCadTabelas"});
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro("TfoCadTabelas");
    ASSERT_NE(f, nullptr);
    f->Act_Inserir->trigger();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.contains(QString::fromUtf8("permissão")));
    // The refusal comes before an insert is started, which leaves the table with nothing to save
    // or cancel.
    EXPECT_FALSE(f->controle().pendente());

    // Granted while the form is already open. The next trigger succeeds, so the permission is
    // checked at each action and not when the window opens.
    concede({"Fol-Fol-IncCadTabelas"});
    msgs.shown.clear();
    f->Act_Inserir->trigger();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_TRUE(f->controle().pendente());
}

// The same field has two captions: a short one as grid title and a long one beside the edit.
TEST_F(MembroTest, RateTablesShowTheFourthColumnUnderWhatItHolds)
{
    // The menu's access permission is not granted, yet abreMembro opens the form: running the
    // command directly does not ask for it.
    concede({"Fol-Fol-AltCadTabelas"});
    linha("TABELAS", {{"COD_TABELA", "002"}, {"COL1_TAB", 2428.81}, {"COL2_TAB", 2826.65}, {"COL3_TAB", 0.075},
                      {"COL4_TAB", 182.16}});
    linha("TABELAS", {{"COD_TABELA", "013"}, {"COL1_TAB", 4190.84}, {"COL2_TAB", 8157.41}, {"COL3_TAB", 14.0},
                      {"COL4_TAB", 190.40}});
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro("TfoCadTabelas");
    ASSERT_NE(f, nullptr);
    // The grid's title short, the edit's label whole.
    EXPECT_EQ(f->DbGrid->model()->headerData(4, Qt::Horizontal).toString(), u("Coluna 4 - Dedução ou 2ª Cota"));
    const QString rotulo = u("Coluna 4 - Parcela a Deduzir (IRRF/INSS) ou 2ª Cota (Sal. Família)");
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/membro_foCadTabelas_grade.png"));
    f->Act_Alterar->trigger();
    QApplication::processEvents();
    bool achou = false;
    // Looks for the label by its text among all the labels of the form, so neither its object name
    // nor its position matters.
    for (const QLabel* l : f->findChildren<QLabel*>()) achou = achou || l->text() == rotulo;
    EXPECT_TRUE(achou);
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/membro_foCadTabelas_edicao.png"));
    // Ends the edit, so the form is not left with a pending change when the test closes.
    f->BotaoCancelar->click();
}

// HPARAMETRO is bound to two controls, an edit and a list, and a choice in the list must reach the
// edit at once, before the save.
TEST_F(MembroTest, PayrollItemsShowTheirListsAndKeepThePricingRuleInStep)
{
    concede({"Fol-IncCadHistFolhaPag", "Fol-AltCadHistFolhaPag"});
    // Each flag is given a value whose list text is checked below: 2 in HFLAGINPS, 4 in HFLAGMED
    // and 1 in HPARAMETRO.
    linha("HISTFP", {{"HCODIGO", "001"}, {"HNOME", "SALARIO"}, {"HFLAGINPS", 2}, {"HFLAGMED", 4}, {"HPARAMETRO", 1}});
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro("TfoCadHistFolhaPag");
    ASSERT_NE(f, nullptr);
    // HFLAGMED has no caption: its grid title and search entry read its name.
    EXPECT_EQ(f->DbGrid->model()->headerData(19, Qt::Horizontal).toString(), "HFLAGMED");
    EXPECT_TRUE(itensDe(f->CbxComboCampoPesquisa).contains("HFLAGMED"));
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/membro_foCadHistFolhaPag_grade.png"));

    f->Act_Alterar->trigger();
    auto* inps = qobject_cast<plat::DbFixedCombo*>(f->controle("Cbx_HFLAGINPS"));
    auto* quinquenio = qobject_cast<plat::DbFixedCombo*>(f->controle("Cbx_HFLAGMED"));
    auto* parametro = qobject_cast<plat::DbFixedCombo*>(f->controle("Cbx_HPARAMETRO"));
    // The casts give null for a missing control or one of another type, so all three are checked
    // before use.
    ASSERT_TRUE(inps && quinquenio && parametro);
    EXPECT_EQ(inps->currentText(), QString::fromUtf8("2 - Inps 13º Salário"));
    EXPECT_EQ(quinquenio->currentText(), QString::fromUtf8("4 - Quinquênio Férias Vencidas"));
    // The entries are 1 and 3, with no 2, so the stored value comes from the entry's number and
    // not from its position.
    EXPECT_EQ(itensDe(parametro), QStringList({"1 - Referencia x Horas", QString::fromUtf8("3 - Lança Valor na Ocorrência")}));
    EXPECT_EQ(qobject_cast<QLabel*>(f->findChild<QLabel*>("LCbx_HFLAGMED"))->text(), QString::fromUtf8("Flag  Quinquênio"));
    EXPECT_EQ(edit(f, "Dbe_HPARAMETRO")->text(), "1");

    // Choosing the list entry stores 3 and shows it in the edit of the same field at once.
    parametro->setCurrentIndex(1);
    // Index 1 is the entry "3 - ...", so the field becomes 3. The signal is emitted by hand
    // because setCurrentIndex does not send it.
    emit parametro->activated(1);
    EXPECT_EQ(edit(f, "Dbe_HPARAMETRO")->text(), "3");
    // The other list must keep its entry when the first one changes.
    EXPECT_EQ(quinquenio->currentText(), QString::fromUtf8("4 - Quinquênio Férias Vencidas"));
    f->BotaoGravar->click();
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("E:foCadHistFolhaPag:Edição de cadastro de historicos da folha "
                                                          "001 Nome: SALARIO |Parametro: 3")}));
    EXPECT_EQ(texto("HISTFP.db", "HPARAMETRO"), "3");
    // The save must also leave the list that was not touched at its old value.
    EXPECT_EQ(texto("HISTFP.db", "HFLAGMED"), "4");

    // The tab order: the 24 edits in field order, then the six lists.
    QStringList ordem;
    for (const ControlePainel& c : f->descricao().controles) ordem << c.campo;
    EXPECT_EQ(ordem.mid(0, 3), QStringList({"HCODIGO", "HNOME", "HFLAGINS13"}));
    EXPECT_EQ(ordem.mid(21, 3), QStringList({"HACUMBSIR", "HACUMIRRF", "HFLAGPER"}));
    EXPECT_EQ(ordem.mid(24), QStringList({"HFLAGINPS", "HFLAGIRRF", "HFLAGFGTS", "HFLAGINSN", "HFLAGMED", "HPARAMETRO"}));
    // Once among the edits and once among the lists. That makes 30 controls for the 29 captions of
    // the grid.
    EXPECT_EQ(ordem.count("HPARAMETRO"), 2);
}

// The code edit is disabled while editing, so the employee can be changed only through the list of
// names, which writes the matching code into the row.
TEST_F(MembroTest, AnEmployeeLeaveMovesToTheEmployeeChosenByName)
{
    concede({"Fol-AltCadAfastFun"});
    linha("CADFUN", {{"CODFUN", "000001"}, {"NOME", "ANA"}});
    linha("CADFUN", {{"CODFUN", "000002"}, {"NOME", "BRUNO"}});
    linha("HISTAFAS", {{"HCODIGO", "P1"}, {"HNOME", "DOENCA"}});
    // The leave starts on employee 000001. Its names are not stored here: ANA and DOENCA in the
    // grid come from CADFUN and HISTAFAS through the codes.
    linha("AFASTFUN", {{"CODFUN", "000001"}, {"HCODIGO", "P1"}, {"DATA", QDate(2024, 3, 4)}, {"CAUS_RESC", "P1"}});
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro("TfoCadAfastFun");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(colunaGrid(f, 1), QStringList({"ANA"}));
    EXPECT_EQ(colunaGrid(f, 3), QStringList({"DOENCA"}));

    f->Act_Alterar->trigger();
    EXPECT_FALSE(f->controle("DbeCod")->isEnabled());
    EXPECT_TRUE(f->controle("Dbe_HCODIGO")->isEnabled());
    EXPECT_TRUE(f->controle("Dbe_DATA")->isEnabled());
    auto* nome = qobject_cast<plat::DbLookupCombo*>(f->controle("DbeNome"));
    ASSERT_NE(nome, nullptr);
    EXPECT_EQ(foco(), "DbeNome");
    EXPECT_EQ(itensDe(nome), QStringList({"ANA", "BRUNO"}));
    EXPECT_EQ(nome->currentText(), "ANA");
    nome->setCurrentIndex(1);
    emit nome->activated(1);
    // The disabled edit follows the choice at once: BRUNO is 000002.
    EXPECT_EQ(edit(f, "DbeCod")->text(), "000002");
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("E:foCadAfastFun:Edição de cadastro de afastamento de funcionarios "
                                                          "|Cod Fun: 000002|Histo Afast: P1|Causa: P1|Data: 04/03/2024")}));
    EXPECT_EQ(texto("AFASTFUN.db", "CODFUN"), "000002");
    // Still one row: the leave moved to the other employee and was not copied.
    EXPECT_EQ(linhas("AFASTFUN.db"), 1);
    EXPECT_EQ(colunaGrid(f, 1), QStringList({"BRUNO"}));
}

namespace {
// A member without a code control, with one stored row and the key value that replaces the old
// one.
struct ChaveEditavel {
    const char* classe;
    const char* tabela;
    // The row as it stands before the edit. Fields left out have no value and appear as empty
    // texts in the expected audit.
    plat::FieldValues linha;
    const char* controle;      // the focused key edit
    const char* novo;
    const char* campo;
    // The whole expected text after the window name, written out with the new key value and not
    // built by logEsperado.
    const char* log;
};
void PrintTo(const ChaveEditavel& c, std::ostream* os) { *os << c.classe; }
} // namespace

// Covers the two members whose codigo is "" in casos().
class ChaveEditavelTest : public MembroTest, public ::testing::WithParamInterface<ChaveEditavel> {};

// With no code control nothing is disabled during an edit, so the key itself can be typed over.
// The save must then change the existing row and not add a second one.
TEST_P(ChaveEditavelTest, EditingTheFocusedKeyFieldMovesTheStoredRow)
{
    const ChaveEditavel& c = GetParam();
    const QString classe = QString::fromLatin1(c.classe);
    concede({DescricaoMembro(classe)->permissaoAlterar});
    // linha takes the table name without its extension, so the last three characters are dropped:
    // FUNTOMAD.db gives FUNTOMAD. linhas and texto take the full name.
    linha(QString::fromLatin1(c.tabela).chopped(3), c.linha);
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro(classe);
    ASSERT_NE(f, nullptr);
    f->Act_Alterar->trigger();
    EXPECT_EQ(foco(), c.controle);
    for (const ControlePainel& k : f->descricao().controles) EXPECT_TRUE(f->controle(k.nome)->isEnabled()) << k.nome.toStdString();
    auto* e = edit(f, c.controle);
    // With the old key selected, the typed characters replace it. Otherwise 2024 could be mixed
    // with the 2023 already there.
    e->selectAll();
    QTest::keyClicks(e, c.novo);
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(linhas(c.tabela), 1);
    EXPECT_EQ(texto(c.tabela, c.campo), c.novo);
    EXPECT_EQ(auditoria(), QStringList({"E:" + classe.mid(1) + ":" + QString::fromUtf8(c.log)}));
    // The grid must still stand on the moved row after its key has changed.
    EXPECT_EQ(f->DbGrid->currentIndex().row(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    SemControleDeCodigo, ChaveEditavelTest,
    ::testing::Values(
        ChaveEditavel{"TfoCadFuncTomador", "FUNTOMAD.db",
                      {{"ANOMES", "202403"}, {"CODFUN", "000001"}, {"TOMADOR", "001"}, {"VALOR", 100.5}, {"PIS", "124"}},
                      "DbeAnoMes", "202404", "ANOMES",
                      "Edição de cadastro de funcionario tomador |AnoMes: 202404|CodFun: 000001|Valor: 100,5|Valor13: "
                      "|Valor Afast: |Pìs: 124"},
        ChaveEditavel{"TfoCadMovPlant", "MOVPLANT.db",
                      {{"PLANT_ANO", "2023"}, {"PLANT_MES", "07"}, {"TIPOFOLHA", "F"}, {"CODFUN", "000001"},
                       {"COD_PLANTA", "002"}, {"QUANTIDADE", 3}},
                      "DbeAno", "2024", "PLANT_ANO",
                      "Edição de cadastro de movimento de plantões |Ano: 2024|Mes: 07|Cod Fun: 000001|Tipo Folha: "
                      "F|Quant.: 3|Flag: "}),
    [](const ::testing::TestParamInfo<ChaveEditavel>& i) { return std::string(i.param.classe); });

// The audit entry is the bare opening, and the fields without a control must be null in the stored
// row, not blank or zero.
TEST_F(MembroTest, TheBranchLogsNoRowDataAndLeavesTheFieldsItDoesNotShowEmpty)
{
    concede({"Fol-IncCadFilial"});
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro("TfoCadFilial");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->PageControl, nullptr);
    EXPECT_EQ(f->PageControl->count(), 1);
    EXPECT_EQ(f->PageControl->tabText(0), "Principal");
    f->Act_Inserir->trigger();
    EXPECT_EQ(f->PageControl->currentIndex(), 0);
    EXPECT_EQ(foco(), "DbeCod");
    QTest::keyClicks(f->controle("DbeCod"), "001");
    // Typed in lower case on purpose: the edit turns it into F, and F is what is stored.
    QTest::keyClicks(f->controle("Dbe_TIPO_FOL"), "f");
    EXPECT_EQ(edit(f, "Dbe_TIPO_FOL")->text(), "F");
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("I:foCadFilial:Inclusão de cadastro de ")}));
    plat::Table t(pasta, "FILIAL.db");
    t.open();
    // Finds the row by the code just typed, so the checks below read the branch that was inserted.
    ASSERT_TRUE(t.findKey({{"CODIGO", "001"}}));
    EXPECT_EQ(t.fieldByName("TIPO_FOL").asString(), "F");
    for (const char* campo : {"COMIS_PVE", "MFOL", "COD_GRPS18", "FATMODNF", "DATAPROCES", "DIRETORIO", "FIL_CONT",
                              "USA_PLANTO", "COD_RFGTS", "BASE", "INDICE_FAP"})
        EXPECT_TRUE(t.fieldByName(campo).isNull()) << campo;
}

// The order of the Enter key differs from the order of the grid's captions: DDD Fone is the tenth
// caption, but DDDFONE is the fifteenth stop, after E_MAIL.
TEST_F(MembroTest, TheResponsiblePartysEnterWalksItsTabOrder)
{
    concede({"Fol-IncCadResponsavel"});
    ScriptedMessages msgs;
    TfoCadastro* f = abreMembro("TfoCadResponsavel");
    ASSERT_NE(f, nullptr);
    f->Act_Inserir->trigger();
    // The label beside the edit has no accent, while the grid title of the same field is Código.
    EXPECT_EQ(f->findChild<QLabel*>("LDbeCod")->text(), "Codigo");
    QStringList campos;
    // One turn for each of the 18 fields. The field is noted before Enter is pressed, because
    // Enter moves the focus on.
    for (int i = 0; i < 18; ++i) {
        campos << campoDe(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(campos, QStringList({"COD_RES", "NOME", "ENDERECO", "NUMERO", "COMPLEMENT", "COD_CIDADE", "CIDADE",
                                   "BAIRRO", "UF", "CEP", "TIPO", "CGC", "CONTATO", "E_MAIL", "DDDFONE", "FONE",
                                   "DDDFAX", "FAX"}));
}
