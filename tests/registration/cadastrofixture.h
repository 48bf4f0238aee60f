/*
 * Sets up a small company for each test and drives a registration screen over it. SetUp creates
 * the tables, aliases, group rights and globals that the screen depends on, so it must finish
 * before abre builds a screen from desc; a test that wants another description changes desc first.
 * Tests then read results back through new table objects, the grid's model or the recording print
 * engine. The permission cache is shared beyond one test, so SetUp, TearDown and concede discard
 * it.
 */
#pragma once
// A small member over a test table of the company folder (alias "Folha"): a code, a name, a
// date, a short type code with a fixed list and an edit on the same field, a job-position
// code with its lookup name. The login state is an OPE user whose group holds the member's
// rights; the audit goes to the enterprise folder (alias "Tovian") under a fixed clock.
#include "platform/clock.h"
#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "registration/cadastro.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/globais.h"
#include "shell/permissoes.h"
#include "shell/relatoriopadrao.h"
#include "support/testprefix.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <ostream>

// GoogleTest finds this overload by argument lookup, so it must stay in QString's own namespace.
// The quotes make empty text and trailing spaces visible in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline DescricaoCadastro DescricaoTeste()
{
    DescricaoCadastro d;
    d.classe = "TfoCadTeste";
    d.janela = "foCadTeste";
    d.tabela = "TESTE.db";
    d.nomeCadastro = "Testes";
    d.tituloListagem = QString::fromUtf8("Relatório de Testes:");
    d.permissaoInserir = "Fol-IncCadTeste";
    d.permissaoAlterar = "Fol-AltCadTeste";
    d.permissaoExcluir = "Fol-ExcluirCadTeste";
    d.permissaoListar = "Fol-ImprimirCadTeste";
    d.lookups = {{"TCargos", "CARGOS.db"}};
    // LKP_Cargo has no column in TESTE: COD_CARGO is matched to COD_CARGOS and NOME_CARGO is
    // shown, so 001 gives ANALISTA.
    d.campos = {Campo("CODIGO", "Codigo"), Campo("NOME", "Nome"), Campo("DATA", "Data"), Campo("TIPO", "Tipo"),
                Campo("COD_CARGO", "Cargo"), CampoLookup("LKP_Cargo", "Cargo", 0, "COD_CARGO", "COD_CARGOS", "NOME_CARGO")};
    // TIPO and the job position each have two controls on one value. The null entry in the fixed
    // list stands for a row without a type, such as C03.
    d.controles = {
        Controle("DbeCod", "CODIGO", TipoControle::EditMaiusculo),
        Controle("DbeNome", "NOME"),
        Controle("DbeData", "DATA", TipoControle::Data),
        Posicionado(ListaFixa("CbxTipo", "TIPO", "Tipo", {{1, "1 - Um"}, {2, "2 - Dois"}, {QVariant(), ""}}), 0, 3, 0),
        Posicionado(Controle("DbeTipo", "TIPO"), 0, 3, 1),
        Posicionado(Controle("DbeCargo", "COD_CARGO"), 0, 4, 0),
        Posicionado(Controle("CbxCargo", "LKP_Cargo", TipoControle::ListaLookup, "Nome Cargo"), 0, 4, 1),
    };
    d.controleCodigo = "DbeCod";
    d.controleFocoAlteracao = "DbeNome";
    // Each of the three texts ends in a label still waiting for its value, so the list starts with
    // a field and then alternates label and field. Keep that alternation when adding a column.
    DefineTextosLog(d, QString::fromUtf8("Inclusão de teste |Codigo: "), QString::fromUtf8("Edição de teste |Codigo: "),
                    QString::fromUtf8("Exclusão de teste |Codigo: "),
                    {"CODIGO", "|Nome: ", "NOME", "|Data: ", "DATA", "|Tipo: ", "TIPO"});
    return d;
}

// The listing's page engine, keeping what it is given.
class MotorGravado : public MotorImpressao {
public:
    void EscolheImpressao() override {}
    // True reports the job as opened, which lets a listing run without a printer.
    bool AbreImpressao() override { return true; }
    void LimpaPagina() override {}
    void CabecalhoPadrao(const QString& titulo, const QString&) override
    {
        cabecalhos << titulo;
        // The current line is global state, and nothing is drawn here to advance it, so the header
        // sets it by hand.
        G().LinhaAtual = 4;
    }
    // The line number is dropped; only the column and the order of writing can be checked
    // afterwards.
    void EscreveTexto(int, int coluna, const QString& texto) override { textos.push_back({coluna, texto}); }
    void DescarregaPagina() override {}
    void FechaImpressao() override { fechou = true; }
    void DescartaImpressao() override {}
    // The texts written at one column, in order.
    QStringList coluna(int c) const
    {
        QStringList r;
        // With (1, A), (9, X), (1, B) recorded, column 1 gives A, B; a column never written gives
        // an empty list.
        for (const auto& [k, t] : textos)
            if (k == c) r << t;
        return r;
    }
    QStringList cabecalhos;
    std::vector<std::pair<int, QString>> textos;
    // Never goes back to false, and the recorded texts pile up too, so use a new engine for each
    // listing to be checked.
    bool fechou = false;
};

// F9 on a screen with the engine installed, the column dialog left as it opens.
inline void ListaComMotor(TfoCadastro* f, MotorGravado& motor)
{
    MotorImpressao* antes = motorImpressao();
    setMotorImpressao(&motor);
    G().LinhasPorPagina = 66;
    // Queued before the trigger because a modal dialog holds up the trigger call; the timer then
    // fires inside the dialog's own event loop. Any other active modal window fails the cast and
    // is left alone.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfoLayoutRelatorio*>(QApplication::activeModalWidget())) d->BotaoCancelarClick();
    });
    f->Act_Listar->trigger();
    // The global keeps a bare pointer to the caller's engine, so the previous one goes back before
    // that object can die.
    setMotorImpressao(antes);
}

class CadastroTest : public PrefixTest {
protected:
    const QString pasta = "c:\\folha\\a\\";
    const QString login = "c:\\login\\";
    // The month must agree with the table name LogSys_05_2024 that auditoria reads.
    plat::FixedClock relogio{QDateTime(QDate(2024, 5, 10), QTime(9, 30))};
    DescricaoCadastro desc = DescricaoTeste();

    void SetUp() override
    {
        plat::forceDirectories(pasta);
        schema::criaTabelas(pasta, schema::tabelasEmpresa());
        plat::Aliases::setPath("Folha", pasta);
        plat::forceDirectories("c:\\tovian\\");
        plat::Aliases::setPath("Tovian", "c:\\tovian\\");
        plat::TableDef t;
        t.name = "TESTE";
        t.fields = {{"CODIGO", plat::FieldType::Alpha, 3, false, "Cod.", ""},
                    {"NOME", plat::FieldType::Alpha, 30, false, "", ""},
                    {"DATA", plat::FieldType::Date, 0, false, "", ""},
                    {"TIPO", plat::FieldType::Short, 0, false, "", "000"},
                    {"COD_CARGO", plat::FieldType::Alpha, 3, false, "", ""}};
        t.primaryKey = {"CODIGO"};
        plat::Database(pasta).createTable(t);
        linha("CARGOS", {{"COD_CARGOS", "001"}, {"NOME_CARGO", "ANALISTA"}});
        linha("CARGOS", {{"COD_CARGOS", "002"}, {"NOME_CARGO", "MOTORISTA"}});
        // Inserted as B02, A01, C03, so key order (A01, B02, C03) can be told from insertion
        // order. B02 has no date, and C03 has only code and name.
        linha("TESTE", {{"CODIGO", "B02"}, {"NOME", "BETA"}, {"TIPO", 2}, {"COD_CARGO", "002"}});
        linha("TESTE", {{"CODIGO", "A01"}, {"NOME", "ALFA"}, {"DATA", QDate(2024, 1, 31)}, {"TIPO", 1}, {"COD_CARGO", "001"}});
        linha("TESTE", {{"CODIGO", "C03"}, {"NOME", "GAMA"}});

        DescartaCachePermissoes();
        plat::forceDirectories(login);
        schema::criaTabelas(login, schema::tabelasLogin());
        // Rights are reached from user 000002 through group 1 to the permission names; CodFilial
        // and CodUsuario below must match these rows.
        linhaEm(login, "GruposUsuarios", {{"CodigoGrupo", 1}, {"DescGrupo", "CADASTRO"}, {"Ativo", "S"}});
        linhaEm(login, "GruposPorUsuario", {{"CodFilGrupo", 1}, {"CodGrupo", 1}, {"CodUsuario", "000002"}});
        int n = 0;
        for (const char* p : {"Fol-IncCadTeste", "Fol-AltCadTeste", "Fol-ExcluirCadTeste", "Fol-ImprimirCadTeste"})
            linhaEm(login, "PermissoesPorGrupo", {{"CodGrupoUsuario", 1}, {"Permissao", ++n}, {"NomePermissao", p}});
        Globais& g = G();
        g.BaseLogin = login;
        g.CodFilial = 1;
        g.CodUsuario = "000002";
        g.NivelUsuario = "OPE";
        g.CaptionSessao = QString::fromUtf8("Sessão de teste");
        g.DirIni = "c:\\Paymora\\ini\\";
        plat::forceDirectories(g.DirIni);
    }
    void TearDown() override
    {
        DescartaCachePermissoes();
        // Freeing a screen frees its popups, which are top-level windows too.
        QList<QPointer<TfoCadastro>> telas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TfoCadastro*>(w)) telas.append(t);
        // The screens are gathered first because deleting changes the set of top-level widgets. A
        // screen already freed along with another leaves a null QPointer, and deleting null does
        // nothing.
        for (const QPointer<TfoCadastro>& t : telas) delete t.data();
    }

    void linha(const QString& tabela, const plat::FieldValues& v) { linhaEm(pasta, tabela, v); }
    // The test user's group holds these permission names too (an empty name is skipped).
    void concede(const QStringList& nomes)
    {
        plat::Table t(login, "PermissoesPorGrupo.db");
        t.open();
        for (const QString& n : nomes) {
            if (n.isEmpty()) continue;
            t.append();
            t.fieldByName("CodGrupoUsuario").setValue(1);
            // Starts above the numbers already used: SetUp takes 1 to 4, and with four more rows
            // at 101 to 104 the count is at least 8, giving 108 or more.
            t.fieldByName("Permissao").setValue(100 + t.recordCount());
            t.fieldByName("NomePermissao").setValue(n);
            t.post();
        }
        DescartaCachePermissoes();
    }
    static void linhaEm(const QString& pasta, const QString& tabela, const plat::FieldValues& v)
    {
        // Takes the table name without its extension. Fields absent from v are not set, and the
        // row is stored only by the post.
        plat::Table t(pasta, tabela + ".db");
        t.open();
        t.append();
        for (const auto& [c, x] : v) t.fieldByName(c).setValue(x);
        t.post();
    }

    // The screen as the menu creates it, shown.
    TfoCadastro* abre()
    {
        TfoCadastro* f = CriaCadastro<TfoCadastro>(desc);
        f->show();
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
        // screen is returned even if it never became active. TearDown deletes it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return f;
    }

    // The audit rows of the month: action and text.
    QStringList auditoria() const
    {
        QStringList r;
        plat::Database db("Tovian");
        // No log table for the month counts as no audit rows.
        if (!db.tableExists("LogSys_05_2024")) return r;
        plat::Table t("Tovian", "LogSys_05_2024.db");
        t.open();
        // The log text has colons of its own, as in "|Codigo: ", so compare whole entries instead
        // of splitting them.
        for (t.first(); !t.eof(); t.next())
            r << t.fieldByName("Acao").asString() + ":" + t.fieldByName("Janela").asString() + ":" +
                     t.fieldByName("Log").asString();
        return r;
    }

    // The codes stored in the test table, in key order.
    QStringList codigos() const
    {
        QStringList r;
        plat::Table t(pasta, "TESTE.db");
        t.open();
        for (t.first(); !t.eof(); t.next()) r << t.fieldByName("CODIGO").asString();
        return r;
    }

    // The column is counted in the model's order, not as laid out on screen, and the text is what
    // the grid displays, after any formatting.
    static QStringList colunaGrid(TfoCadastro* f, int coluna)
    {
        QStringList r;
        QAbstractItemModel* m = f->DbGrid->model();
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, coluna).data().toString();
        return r;
    }
};
