/*
 * Checks the multiple-selection picker at two levels: SelecaoMultipla, which runs the searches and
 * holds the list, and TFoSelecaoMultipla, the form with its buttons, grids and target edit.
 * prepara or Prepara comes first and fills the list; searches then narrow it, the buttons move
 * codes into the selection, and ActSelecionaExecute writes the quoted codes to both
 * G().RetornoSelecao and the edit. ScriptedMessages takes the place of the message boxes, so a
 * test can tell which were raised, or that none was.
 */
#include "pickerfixture.h"
#include "platform/messages.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

using plat::ScriptedMessages;

namespace {
// One search and the codes it must find. esperados is in ascending code order, because the test
// sorts what it found before comparing.
struct CasoPesquisa {
    const char* campo;
    const char* logico;
    const char* texto;
    QStringList esperados;
};

// Works the form's own widgets. A combo that is not editable ignores a text it does not list, so
// campo and logico must be spelled as the form offers them.
void pesquisa(TFoSelecaoMultipla& f, const QString& campo, const QString& logico, const QString& texto)
{
    f.CbxCampoPesquisa->setCurrentText(campo);
    f.CbxFtLogico->setCurrentText(logico);
    f.EditLocaliza->setText(texto);
    f.BtnLocalizaClick();
}

// The same search without the form: a logico other than "Iniciando" counts as containing.
void pesquisa(SelecaoMultipla& s, const QString& campo, const QString& logico, const QString& texto)
{
    s.pesquisa(campo, logico == "Iniciando", texto);
}
} // namespace

TEST_F(PickerTest, SearchByCodeAndDescriptionBeginningOrContainingWithoutRegardToCaseOrAccents)
{
    const CasoPesquisa casos[] = {
        {"Descricao", "Iniciando", "jo", {"000012", "000056", "000100"}},
        {"Descricao", "Contendo", "jo", {"000012", "000034", "000056", "000100"}},
        {"Descricao", "Contendo", "joão", {"000012", "000100"}},
        {"Descricao", "Iniciando", "JOÃO", {"000012", "000100"}},
        {"Descricao", "Contendo", "silva", {"000012"}},
        {"Descricao", "Iniciando", "silva", {}},
        {"Descricao", "Iniciando", "josé d'á", {"000056"}},
        {"Descricao", "Iniciando", "JOSE", {"000056"}},
        {"Descricao", "Contendo", "avila", {"000056"}},
        {"Descricao", "Iniciando", "joao", {"000012", "000100"}},
        {"Descricao", "Contendo", "ÂNA", {"000034", "000078"}},
        {"Descricao", "Contendo", "' OR '1'='1", {}},
        {"Codigo", "Iniciando", "0000", {"000012", "000034", "000056", "000078"}},
        {"Codigo", "Iniciando", "34", {}},
        {"Codigo", "Contendo", "34", {"000034"}},
        {"Codigo", "Contendo", "", {"000012", "000034", "000056", "000078", "000100"}},
    };
    ScriptedMessages msgs;
    SelecaoMultipla f;
    f.prepara(funcionarios(nullptr, 1), "");
    // All five records are listed although the maximum is 1: it limits the selection, not the
    // list.
    EXPECT_EQ(f.lista().size(), 5u);
    // The cases share one object, so each search must replace the filter before it: the empty text
    // at the end brings back all five after "34" had left one.
    for (const CasoPesquisa& c : casos) {
        SCOPED_TRACE(QString("%1 %2 [%3]").arg(c.campo, c.logico, c.texto).toStdString());
        pesquisa(f, c.campo, c.logico, c.texto);
        QStringList achados = codigos(f.lista());
        achados.sort();
        EXPECT_EQ(achados, c.esperados);
        // The typed text is bound, never part of the statement.
        if (*c.texto) {
            // Empty text is skipped, since every string contains it and the check would fail.
            EXPECT_FALSE(f.textoConsulta().contains(QString(c.texto).toUpper()));
        }
    }
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PickerTest, SearchOnAnIntegerCodeColumnComparesWholeNumbers)
{
    plat::Database db(pasta);
    plat::TableDef d;
    d.name = "NUMEROS";
    d.fields.resize(2);
    d.fields[0].name = "NUM";
    d.fields[0].type = plat::FieldType::Long;
    d.fields[1].name = "NOME";
    d.fields[1].size = 20;
    d.primaryKey = {"NUM"};
    db.createTable(d);
    plat::Query q("Folha");
    q.setSql("INSERT INTO NUMEROS (NUM, NOME) VALUES (12, 'DOZE'), (120, 'CENTO E VINTE'), (3, 'TRES')");
    q.execSQL();

    ScriptedMessages msgs;
    SelecaoMultipla f;
    f.prepara({"Folha", " SELECT NUM as Codigo, NOME as Descricao FROM NUMEROS ", "", "", "NUM", "NOME", "Codigo", "'",
               nullptr, 10}, "");
    // As text, 12 is also contained in 120; compared as a number it finds the record 12 alone,
    // even with "Contendo".
    pesquisa(f, "Codigo", "Contendo", "12");
    EXPECT_EQ(codigos(f.lista()), QStringList({"12"}));
    // Not a whole number: said so, and the list stays as it was.
    pesquisa(f, "Codigo", "Contendo", "1 OR 1=1");
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Warning);
    EXPECT_EQ(codigos(f.lista()), QStringList({"12"}));
    // Descriptions are still compared with LIKE.
    pesquisa(f, "Descricao", "Iniciando", "ce");
    EXPECT_EQ(codigos(f.lista()), QStringList({"120"}));
}

TEST_F(PickerTest, ACallerConditionIsJoinedWithAndAndARefusedQueryIsShownAndEmptiesTheList)
{
    ScriptedMessages msgs;
    SelecaoMultipla f;
    ParametrosSelecao p = funcionarios(nullptr, 5);
    // Leaves out 000012, which sorts before '000020'. The search below must keep this condition:
    // 000012 also matches "jo" and would come back if the filter replaced the condition or were
    // joined to it with OR.
    p.condicao = " WHERE CODFUN > '000020'";
    p.ordem = " ORDER BY NOME";
    f.prepara(p, "");
    EXPECT_EQ(codigos(f.lista()), QStringList({"000078", "000056", "000034", "000100"}));
    pesquisa(f, "Descricao", "Contendo", "jo");
    EXPECT_EQ(codigos(f.lista()), QStringList({"000056", "000034", "000100"}));
    EXPECT_TRUE(msgs.shown.empty());

    p.condicao = " WHERE NO_SUCH_COLUMN = 1";
    SelecaoMultipla g;
    // Called directly, prepara lets the database error reach its caller and shows no box, as the
    // count of one further down confirms.
    EXPECT_THROW(g.prepara(p, ""), plat::DbError);
    // A search that the database refuses: the error box, then an empty list.
    ParametrosSelecao ruim = funcionarios(nullptr, 5);
    // Prepara goes through with this column and shows nothing; the refusal comes from the search,
    // which filters by it.
    ruim.campoDescricao = "NO_SUCH_COLUMN";
    TFoSelecaoMultipla form;
    form.Prepara(ruim);
    pesquisa(form, "Descricao", "Contendo", "jo");
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_TRUE(form.lista().empty());
    EXPECT_EQ(form.DbgLista->model()->rowCount(), 0);
}

TEST_F(PickerTest, SeveralSelectionsComeBackQuotedAndJoinedInTheirOrder)
{
    ScriptedMessages msgs;
    QLineEdit edit;
    TFoSelecaoMultipla f;
    f.Prepara(funcionarios(&edit, MaximoSelecaoEventos));
    f.BtnSelClick();            // 000012, then the list moves on
    f.BtnSelClick();            // 000034
    pesquisa(f, "Descricao", "Contendo", "pedro");
    f.BtnSelClick();            // 000100
    // Empty text lists everybody again with the first row current, so the next click meets 000012
    // a second time. The selection outlives each of these searches.
    pesquisa(f, "Descricao", "Contendo", "");
    f.BtnSelClick();            // 000012 again: already selected, nothing changes
    EXPECT_EQ(codigos(f.selecao()), QStringList({"000012", "000034", "000100"}));
    EXPECT_EQ(f.DBGrid2->model()->rowCount(), 3);
    EXPECT_EQ(f.DBGrid2->model()->index(2, 1).data().toString(), "joão pedro");
    // Remove the middle one.
    f.DBGrid2->setCurrentIndex(f.DBGrid2->model()->index(1, 0));
    // Acts on the current row of the selection grid: row 1 is 000034, and the two codes around it
    // keep their order.
    f.BtnDelClick();
    f.ActSelecionaExecute();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(G().RetornoSelecao, "'000012','000100'");
    EXPECT_EQ(edit.text(), "'000012','000100'");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PickerTest, TheTargetEditPreselectsTheCodesItHolds)
{
    // esperados follows the order of the text, not of the list, so 000034 may come before 000012.
    // Empty items and codes the list does not hold, such as 999999, are dropped without a failure.
    const struct {
        const char* texto;
        QStringList esperados;
    } casos[] = {
        {"000012,000034", {"000012", "000034"}},
        {"'000034','000012'", {"000034", "000012"}},
        {"000034,,999999,", {"000034"}},
        {"12,'34'", {"000012", "000034"}},   // typed short: the listed codes they name
        {"", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        QLineEdit edit(c.texto);
        TFoSelecaoMultipla f;
        f.Prepara(funcionarios(&edit, 999));
        EXPECT_EQ(codigos(f.selecao()), c.esperados);
    }
}

TEST_F(PickerTest, TheMaximumIsKeptByAddAndAddAll)
{
    const QString maximo = "O numero máximo de registros possiveis de selecionar já foi ultrapassado!";
    ScriptedMessages msgs;
    QLineEdit edit;
    TFoSelecaoMultipla f;
    // With a maximum of 1 the first click fills the selection and moves on; the second, on 000034,
    // is refused with one message.
    f.Prepara(funcionarios(&edit, 1));
    f.BtnSelClick();
    f.BtnSelClick();
    EXPECT_EQ(codigos(f.selecao()), QStringList({"000012"}));
    EXPECT_EQ(msgs.texts(), QStringList({maximo}));

    // Add all without a search or marked rows: the error box.
    msgs.shown.clear();
    TFoSelecaoMultipla g;
    // The edit is still empty because f was never confirmed, so g starts with nothing selected.
    g.Prepara(funcionarios(&edit, 3));
    g.Btn_SelectFiltroClick();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs.shown[0].text,
              "Selecione um ou mais registros, ou faça alguma pesquisa para selecionar os registros!");
    EXPECT_TRUE(g.selecao().empty());

    // After a search: the whole filtered list, up to the maximum.
    msgs.shown.clear();
    pesquisa(g, "Descricao", "Contendo", "jo");
    g.Btn_SelectFiltroClick();
    // Four records match "jo" but the maximum is 3: the first three in list order go in, 000100
    // stays out, and the message comes once.
    EXPECT_EQ(codigos(g.selecao()), QStringList({"000012", "000034", "000056"}));
    EXPECT_EQ(msgs.texts(), QStringList({maximo}));

    // Marked rows go in, and only they.
    msgs.shown.clear();
    // Empties the selection but leaves the filter: the grid still shows 000012, 000034, 000056 and
    // 000100, so rows 1 and 3 are 000034 and 000100.
    g.SpeedButton2Click();
    auto* sm = g.DbgLista->selectionModel();
    sm->select(g.DbgLista->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(g.DbgLista->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g.Btn_SelectFiltroClick();
    EXPECT_EQ(codigos(g.selecao()), QStringList({"000034", "000100"}));
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PickerTest, ClearingThenConfirmingReturnsNothingAndEmptiesTheEdit)
{
    QLineEdit edit("000012");
    TFoSelecaoMultipla f;
    f.Prepara(funcionarios(&edit, 1));
    EXPECT_EQ(codigos(f.selecao()), QStringList({"000012"}));
    f.SpeedButton2Click();
    f.ActSelecionaExecute();
    EXPECT_EQ(G().RetornoSelecao, "");
    EXPECT_EQ(edit.text(), "");
}

TEST_F(PickerTest, ACodeOrDescriptionHoldingAnApostropheKeepsTheResultWellFormed)
{
    ScriptedMessages msgs;
    QLineEdit edit;
    const ConsultaSelecao c = ConsultaCargos();
    TFoSelecaoMultipla f;
    f.Prepara({"Folha", c.sql, "", " ORDER BY COD_CARGOS", c.campoCodigo, c.campoDescricao, "Codigo", "'", &edit, 999});
    pesquisa(f, "Descricao", "Contendo", "d'á");
    ASSERT_EQ(codigos(f.lista()), QStringList({"O'1"}));
    f.BtnSelClick();
    pesquisa(f, "Codigo", "Iniciando", "00");
    f.BtnSelClick();
    EXPECT_EQ(f.selecao()[0].descricao, "OPERADOR D'ÁGUA");
    f.ActSelecionaExecute();
    // The apostrophe inside the code is doubled, O'1 becoming 'O''1', so the quotes still pair up
    // when the text is used as SQL or split into codes again.
    EXPECT_EQ(G().RetornoSelecao, "'O''1','001'");

    // A caller's IN list over the result finds both records.
    plat::Query q("Folha");
    // The result is pasted in as it stands. Without the doubling, the literal 'O'1' would end
    // after the O and break the statement.
    q.setSql(" SELECT COD_CARGOS FROM Cargos.db WHERE COD_CARGOS IN (" + G().RetornoSelecao + ") ORDER BY 1");
    q.open();
    EXPECT_EQ(q.recordCount(), 2);

    // And the edit's text preselects both again.
    TFoSelecaoMultipla g;
    g.Prepara({"Folha", c.sql, "", " ORDER BY COD_CARGOS", c.campoCodigo, c.campoDescricao, "Codigo", "'", &edit, 999});
    EXPECT_EQ(codigos(g.selecao()), QStringList({"O'1", "001"}));
    EXPECT_TRUE(msgs.shown.empty());
}

TEST(PickerText, QuotingAndReadingBackCodes)
{
    EXPECT_EQ(TextoSelecao({"000012", "000034"}, "'"), "'000012','000034'");
    EXPECT_EQ(TextoSelecao({"O'1"}, "'"), "'O''1'");
    EXPECT_EQ(TextoSelecao({"12", "34"}, ""), "12,34");
    EXPECT_EQ(TextoSelecao({}, "'"), "");
    // Quotes are optional when reading. Inside a closed pair a comma belongs to the code, so
    // '12,5','7' is two codes; a quote that is never closed does not swallow the rest, and
    // '000012,000034 still splits at its comma.
    const struct {
        const char* texto;
        const char* aspas;
        QStringList codigos;
    } casos[] = {
        {"'000012','000034'", "'", {"000012", "000034"}},
        {"000012,000034,", "'", {"000012", "000034"}},
        {"'O''1','001'", "'", {"O'1", "001"}},
        {"'12,5','7'", "'", {"12,5", "7"}},
        {"'000012,000034", "'", {"000012", "000034"}},
        {"\"A\",\"B\"", "\"", {"A", "B"}},
        {",,", "'", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(CodigosDoTexto(c.texto, c.aspas), c.codigos) << c.texto;
}

TEST_F(PickerTest, ATitleClickSortsByItsColumnAndPaintsItYellow)
{
    TFoSelecaoMultipla f;
    f.Prepara(funcionarios(nullptr, 1));
    emit f.DbgLista->horizontalHeader()->sectionClicked(1);
    // Text sorts by code point: upper case first, "JOS" before "JOÃ".
    EXPECT_EQ(codigos(f.lista()), QStringList({"000078", "000056", "000012", "000034", "000100"}));
    EXPECT_TRUE(f.textoConsulta().endsWith("Order by Descricao"));
    auto* m = f.DbgLista->model();
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    EXPECT_NE(m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    // The order stays for the next search.
    pesquisa(f, "Descricao", "Iniciando", "jo");
    // In code order this would be 000012, 000056, 000100, so the result shows that the title's
    // order outlived the search.
    EXPECT_EQ(codigos(f.lista()), QStringList({"000056", "000012", "000100"}));
    emit f.DbgLista->horizontalHeader()->sectionClicked(0);
    EXPECT_TRUE(f.textoConsulta().endsWith("Order by Codigo"));

    // A column the user dragged elsewhere keeps its field: the header gives logical columns.
    f.DbgLista->horizontalHeader()->moveSection(1, 0);
    // Column 1 now stands first on the screen, yet the signal still carries 1. Read as a screen
    // position, that number would sort by Codigo instead.
    emit f.DbgLista->horizontalHeader()->sectionClicked(1);
    EXPECT_TRUE(f.textoConsulta().endsWith("Order by Descricao"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
}
