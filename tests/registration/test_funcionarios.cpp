// The employee screen: its fields and pages, the code lists, the pickers with their
// description labels, and an employee entered and changed through its controls.
#include "cadastrofixture.h"
#include "registration/cadfuncionarios.h"
#include "registration/registro.h"
#include "shell/comandos.h"
#include "shell/foselecaomultipla.h"
#include "schema/codigos.h"

#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using plat::ScriptedMessages;

namespace {

// Without a focused widget the result is an empty string, so a lost focus shows up as a failed
// comparison instead of a null pointer being used.
QString foco() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

// The fields of each page's controls in tab order, as the system lays them out.
const std::vector<std::pair<QString, QStringList>> kPaginas = {
    {"Principal",
     {"CODFUN", "NOME", "FONE", "ENDERECO", "CIDADE", "BAIRRO", "UF", "CEP", "NOMEPAI", "NOMEMAE", "DT_NASC",
      "CIDADE_NAS", "UF_NASC", "DT_ADMIS", "ANO_CHEG", "COBERTURA", "DT_RETORNO", "DT_AFAST", "CARGO", "COD_SIND",
      "COD_TOMAD"}},
    {QString::fromUtf8("Classificações"),
     {"APOSENT", "CAUS_RESC", "COD_ADMISS", "CONDICAO", "DEFICIENTE", "EST_CIVIL", "INSTRUCAO", "NACIONAL", "RACACOR",
      "SEXO", "VINCULO", "CAUS_RETOR"}},
    {QString::fromUtf8("Documentação"),
     {"CART_PONT", "NR_CPF", "NR_IDENTID", "RG", "CI_ORGAO", "CI_ESTADO", "CI_EMISSAO", "NR_CART", "SERIE", "SIGLA",
      "DVSERIECAR", "CP_EMISSAO", "CART_MENOR", "NR_PIS", "NR_INSS", "CLAS_INSS", "TIT_ELEI", "SECAO_ELEI",
      "ZONA_ELEI", "CART_RESER", "SERI_RESER", "CATE_RESER", "CART_MOTOR", "CATE_MOTOR", "VALI_MOTOR"}},
    {QString::fromUtf8("13º e Férias"),
     {"DIAS_FER", "DT_INIFERI", "DT_FINFERI", "DT_IGOZFER", "DT_FGOZFER", "DT_IABOFER", "DT_FABOFER", "FLAG_13I",
      "FLAG_13", "FLAG_FERVC", "FLAG_FERPR"}},
    {"Banco", {"COD_BANCO", "TIPO_CONTA", "NR_CONTA", "BCO_FGTS", "CTA_FGTS", "CTABCOPAG"}},
    {"Calculo",
     {"VLR_SALAR", "SAL_FAM", "INSALUBRE", "PERICULOS", "HR_SEMAN", "QTD_PLANTA", "COD_PLANTA", "PERC_ADI",
      "DEPENDEN", "VINCULO", "VLRCONTINS", "QTD_QUIN", "VLR_FGTSBA", "ARREDOND", "COD_DISSID", "DT_QUIN", "DT_OPCAO",
      "FLAG_SALDO", "MEIO_DIA", "TIPO_PAG", "CALCULO", "CALC_FLAG", "MAO_OBRA", "AD_QUINZ", "CHEQUE", "BASE_ENIO",
      "TIPO_ENIO", "FLAG_AVISO"}},
    {"Outros",
     {"CENTCUSTO", "CBO", "COD_LINHA1", "COD_LINHA2", "QTD_LINHA1", "QTD_LINHA2", "ALT_CADAST", "INFSEFIPAN",
      "CONTABIL"}},
    {QString::fromUtf8("Históricos"), {"HISTO1", "HISTO2", "HISTO3", "HISTO4", "HISTO5"}},
};

// A widget that is not a bound control gives an empty name. A wrong stop in the tab order
// therefore appears as an empty entry in the compared list.
QString campoDe(QWidget* w)
{
    auto* b = dynamic_cast<plat::BoundControl*>(w);
    return b ? b->fieldName() : QString();
}

} // namespace

// The rows are chosen for contrast: employee 000010 has most of its codes filled, one of them
// without a matching row, while 000020 has a zero position and many empty fields. The helpers
// reach controls by name and read stored values past the form.
class FuncionariosTest : public CadastroTest {
protected:
    void SetUp() override
    {
        // Has to run first, because the rows below are added to the tables it prepares.
        CadastroTest::SetUp();
        // CadastroTest left two job positions: 001 and 002.
        linha("CARGOS", {{"COD_CARGOS", "007"}, {"NOME_CARGO", "ENCARREGADO"}});
        // The lookup tables keep their codes as three-digit texts, while CADFUN keeps numbers.
        // COD_SIND 3 below has to find "003", and picking "012" has to store 12.
        linha("SINDICAT", {{"COD_SIND", "003"}, {"NOME_SIND", "SIND. COMERCIO"}});
        linha("SINDICAT", {{"COD_SIND", "012"}, {"NOME_SIND", "SIND. METALURGICOS"}});
        linha("TOMADOR", {{"COD_TOMAD", "004"}, {"NOME", "OBRA CENTRO"}});
        // Gives the codes 101 to 105 with the names ITEM 1 to ITEM 5, so the last digit of a code
        // tells which item it is: HISTO4 104 is ITEM 4.
        for (int i = 1; i <= 5; ++i)
            linha("HISTFP", {{"HCODIGO", QStringLiteral("10%1").arg(i)}, {"HNOME", QStringLiteral("ITEM %1").arg(i)}});
        // COD_TOMAD 99 has no row in TOMADOR, which holds only 004, so its label must stay empty.
        // CAUS_RESC is stored as "J " with its blank, as the list has it.
        linha("CADFUN", {{"CODFUN", "000010"}, {"NOME", "ANA LIMA"}, {"CARGO", 7}, {"COD_SIND", 3}, {"COD_TOMAD", 99},
                         {"INSTRUCAO", 9}, {"VINCULO", 1}, {"CAUS_RESC", "J "}, {"HISTO4", 104}, {"VLR_SALAR", 1500.5}});
        linha("CADFUN", {{"CODFUN", "000020"}, {"NOME", "BRUNO"}, {"CARGO", 0}, {"INSTRUCAO", 3}});
        concede({"Fol-IncCadFuncionarios", "Fol-AltCadFuncionarios", "Fol-ExcluirCadFuncionarios",
                 "Fol-ImprimirCadFuncionarios"});
    }

    TfoCadFuncionarios* abreTela()
    {
        auto* f = CriaCadastro<TfoCadFuncionarios>();
        f->show();
        // The tests read the focused widget, and there is none until the window is active. EXPECT
        // is used because a function that returns a value cannot hold a fatal ASSERT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return f;
    }
    // Looks for the code in column 0, which holds CODFUN. When no row matches, the grid stays on
    // its current row without any error, so a test has to pass a code the grid shows.
    static void vaiPara(TfoCadastro* f, const QString& codigo)
    {
        QAbstractItemModel* m = f->DbGrid->model();
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->index(i, 0).data().toString() == codigo) f->DbGrid->setCurrentIndex(m->index(i, 0));
    }
    // Null when the control is of another kind; the callers mostly use the result unchecked, so
    // the name has to be that of a DbEdit.
    static plat::DbEdit* edit(TfoCadastro* f, const QString& nome) { return qobject_cast<plat::DbEdit*>(f->controle(nome)); }
    // Takes the field's name, not the control's: a fixed list is named "Cbx_" followed by its
    // field.
    static plat::DbFixedCombo* lista(TfoCadastro* f, const QString& campo)
    {
        return qobject_cast<plat::DbFixedCombo*>(f->controle("Cbx_" + campo));
    }
    // Chooses as a user would. setCurrentIndex() alone does not emit activated(), and without that
    // signal the field is not written.
    static void escolhe(plat::DbFixedCombo* c, const QString& texto)
    {
        // findText() compares the complete text, case and blanks included, so an entry such as "Q
        // - Quinquenio " has to be given with its last blank.
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Opens its own table and so sees only what was posted, not a pending edit. A missing employee
    // gives the text "<no row>" and not a null value, so that a check with isNull() fails for it
    // instead of passing.
    QVariant valor(const QString& codfun, const QString& campo) const
    {
        plat::Table t(pasta, "CADFUN.db");
        t.open();
        if (!t.findKey({{"CODFUN", codfun}})) return QStringLiteral("<no row>");
        return t.fieldByName(campo).value();
    }
    // The picker, when it opens, picks the record of that code and confirms.
    static void escolheNoSeletor(const QString& codigo)
    {
        // Has to be called before the click that opens the picker. click() does not return while
        // the picker is open, and the zero timer fires inside the picker's own event loop.
        QTimer::singleShot(0, [codigo] {
            TFoSelecaoMultipla* s = FoSelecaoMultipla;
            if (!s) { ADD_FAILURE() << "picker not open"; return; }
            // Relies on entry i of lista() being row i of the grid's model. With an unknown code
            // the cursor stays where the picker put it.
            for (size_t i = 0; i < s->lista().size(); ++i)
                if (s->lista()[i].codigo == codigo) s->DbgLista->setCurrentIndex(s->DbgLista->model()->index(int(i), 0));
            s->BtnSelClick();
            s->ActSelecionaExecute();
            // A picker that is still open after the confirmation is closed here; otherwise its
            // event loop would go on and the test would hang.
            if (FoSelecaoMultipla == s && s->isVisible()) s->reject();
        });
    }
};

TEST_F(FuncionariosTest, TheGridTakesEveryFieldInTheScreensOrderWithItsCaption)
{
    TfoCadFuncionarios* f = abreTela();
    QAbstractItemModel* m = f->DbGrid->model();
    // 119 agrees with the pages: 117 controls, less the second one of VINCULO, makes 116 fields,
    // and three more fields have no control.
    ASSERT_EQ(m->columnCount(), 119);
    QStringList campos, titulos;
    for (int i = 0; i < m->columnCount(); ++i) {
        campos << m->headerData(i, Qt::Horizontal, plat::FieldNameRole).toString();
        titulos << m->headerData(i, Qt::Horizontal).toString();
    }
    EXPECT_EQ(campos.mid(0, 4), QStringList({"CODFUN", "NOME", "ENDERECO", "CIDADE"}));
    EXPECT_EQ(campos.indexOf("CONTABIL") + 1, campos.indexOf("COD_DISSID"));
    // Index 114 of 119 is where the last five columns begin, so this fixes the end of the grid:
    // three of the code fields come last, not where the table has them.
    EXPECT_EQ(campos.mid(114), QStringList({"CI_ORGAO", "CI_ESTADO", "CARGO", "COD_SIND", "COD_TOMAD"}));
    EXPECT_EQ(campos.indexOf("SAL_FAM"), campos.indexOf("DIAS_FER") + 1);   // CARGO is not in its table place
    // CARGO, COD_SIND, COD_TOMAD and RG have no caption and show their names.
    for (const char* c : {"CARGO", "COD_SIND", "COD_TOMAD", "RG"}) EXPECT_EQ(titulos[campos.indexOf(c)], c);
    EXPECT_EQ(titulos[campos.indexOf("VLR_SALAR")], QString::fromUtf8("Valor Salário"));
    QStringList pesquisa;
    for (int i = 0; i < f->CbxComboCampoPesquisa->count(); ++i) pesquisa << f->CbxComboCampoPesquisa->itemText(i);
    // The search box offers the captions in column order, so an index in the box is also a column
    // number in the grid.
    EXPECT_EQ(pesquisa, titulos);

    // Codes in number fields show as "000".
    vaiPara(f, "000010");
    const int linha = f->DbGrid->currentIndex().row();
    EXPECT_EQ(m->index(linha, campos.indexOf("CARGO")).data().toString(), "007");
    EXPECT_EQ(m->index(linha, campos.indexOf("HISTO4")).data().toString(), "104");
    // Amounts with two decimals and thousands; what is stored stays as it was.
    EXPECT_EQ(m->index(linha, campos.indexOf("VLR_SALAR")).data().toString(), "1.500,50");
    EXPECT_EQ(valor("000010", "VLR_SALAR").toDouble(), 1500.5);
    // Brings the salary column into view, since the picture saved next shows only the part of the
    // grid that is on screen.
    f->DbGrid->scrollTo(m->index(linha, campos.indexOf("VLR_SALAR")), QAbstractItemView::PositionAtCenter);
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/funcionarios_grade_valores.png"));
    EXPECT_EQ(f->JVLG_TituloJanela->text(), QString(18, ' ') + QString::fromUtf8("Cadastro e Consulta de Funcionários:"));
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/funcionarios_grade.png"));
}

TEST_F(FuncionariosTest, EightPagesHoldEveryFieldButThreeInTheirTabOrder)
{
    TfoCadFuncionarios* f = abreTela();
    ASSERT_EQ(f->JvPageControl1->count(), int(kPaginas.size()));
    QStringList todos;
    for (int p = 0; p < int(kPaginas.size()); ++p) {
        EXPECT_EQ(f->JvPageControl1->tabText(p), kPaginas[size_t(p)].first);
        QStringList campos;
        // The description lists the controls of a page in tab order, so filtering it by page gives
        // the order to compare with kPaginas.
        for (const ControlePainel& c : f->descricao().controles)
            if (c.pagina == p) campos << c.campo;
        EXPECT_EQ(campos, kPaginas[size_t(p)].second) << kPaginas[size_t(p)].first.toStdString();
        todos += campos;
    }
    // Every field has a control but DT_FIMFERI, COND_ANT and TEMP; VINCULO has two.
    QStringList semControle;
    // Walks the fields, not the controls, so a field added without a control turns up in this
    // list.
    for (const CampoCadastro& c : f->descricao().campos)
        if (!todos.contains(c.campo)) semControle << c.campo;
    EXPECT_EQ(semControle, QStringList({"DT_FIMFERI", "COND_ANT", "TEMP"}));
    EXPECT_EQ(todos.count("VINCULO"), 2);
    EXPECT_EQ(todos.size(), 117);

    // Kinds and labels where they matter.
    EXPECT_TRUE(qobject_cast<plat::DbDateEdit*>(f->controle("Dbe_DT_NASC")));
    EXPECT_TRUE(qobject_cast<plat::DbDateEdit*>(f->controle("Dbe_VALI_MOTOR")));
    // A plain edit although its name starts like those of the date fields, so no calendar and no
    // date mask are expected on it.
    EXPECT_TRUE(qobject_cast<plat::DbEdit*>(f->controle("Dbe_DT_RETORNO")));
    EXPECT_TRUE(qobject_cast<plat::DbEdit*>(f->controle("Dbe_VINCULO")));
    EXPECT_EQ(f->findChild<QLabel*>("LCbx_EST_CIVIL")->text(), QString::fromUtf8("Estado Civíl"));
    EXPECT_EQ(f->findChild<QLabel*>("LCbx_FLAG_13I")->text(), "13o Indenizado");
    EXPECT_EQ(f->findChild<QLabel*>("LDbeHist04")->text(), QString::fromUtf8("Histórico 004"));
    EXPECT_EQ(f->controle("DbeCargo")->parentWidget()->parentWidget(), f->JvPageControl1->widget(0));
    // These codes come from the pickers; a read-only edit keeps a clerk from typing one that skips
    // the picker.
    for (const char* n : {"DbeCargo", "DbeSindicato", "DbeTomador", "DbeHist01", "DbeHist05"})
        EXPECT_TRUE(edit(f, n)->isReadOnly()) << n;
    // Without NoFocus the Enter key would stop at a picker button between two edits, and the walk
    // below would list other widgets.
    for (const char* b : {"BotaoPesquisaCodFunc", "JvXPButton1", "JvXPButton2", "JvXPButton3", "JvXPButton4",
                          "JvXPButton5", "JvXPButton6", "JvXPButton7"})
        EXPECT_EQ(f->findChild<QPushButton*>(b)->focusPolicy(), Qt::NoFocus) << b;

    // Enter walks a page in its order, and the picker buttons are skipped.
    f->Act_Inserir->trigger();
    // The page is chosen after Act_Inserir, because starting an insert goes back to the first
    // page.
    f->JvPageControl1->setCurrentIndex(7);
    edit(f, "DbeHist01")->setFocus();
    QStringList ordem;
    for (int i = 0; i < 5; ++i) {
        // The field is noted before Enter is pressed, so five rounds list the five edits, and the
        // fifth Enter leaves the page for the save button.
        ordem << campoDe(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(ordem, kPaginas[7].second);
    EXPECT_EQ(foco(), "BotaoGravar");
}

TEST_F(FuncionariosTest, InsertAndEditOpenOnThePagePrincipal)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    // Starts from another page on purpose: from page 0 the check below would pass even if the
    // insert did not change the page.
    f->JvPageControl1->setCurrentIndex(3);
    f->Act_Inserir->trigger();
    EXPECT_EQ(f->JvPageControl1->currentIndex(), 0);
    EXPECT_EQ(foco(), "DbeCod");
    EXPECT_TRUE(f->controle("DbeCod")->isEnabled());
    f->JvPageControl1->setCurrentIndex(5);
    f->BotaoCancelar->click();
    vaiPara(f, "000010");
    f->Act_Alterar->trigger();
    EXPECT_EQ(f->JvPageControl1->currentIndex(), 0);
    // The key can be entered only while inserting. On a change its edit is disabled, so the focus
    // goes to the name instead of the code.
    EXPECT_FALSE(f->controle("DbeCod")->isEnabled());
    EXPECT_EQ(foco(), "DbeNome");
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
}

TEST_F(FuncionariosTest, EditFillsTheDescriptionLabelsFromTheThreeDigitCodes)
{
    ScriptedMessages msgs;
    // Rows under "000" exist, yet 0 and an empty field name no position or item.
    linha("CARGOS", {{"COD_CARGOS", "000"}, {"NOME_CARGO", "SEM CARGO"}});
    linha("HISTFP", {{"HCODIGO", "000"}, {"HNOME", "NENHUM"}});
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000010");
    f->Act_Alterar->trigger();
    // The stored 7 is shown as "007", which is the very text that finds the row in CARGOS.
    EXPECT_EQ(edit(f, "DbeCargo")->text(), "007");
    EXPECT_EQ(f->LDescCargo->text(), "ENCARREGADO");
    EXPECT_EQ(f->LDescSindicato->text(), "SIND. COMERCIO");
    EXPECT_EQ(f->LDescTomador->text(), "");            // 099 has no row
    EXPECT_EQ(f->LDescHist4->text(), "ITEM 4");
    EXPECT_EQ(f->LDescHist1->text(), "");
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/funcionarios_descricoes_principal.png"));
    f->JvPageControl1->setCurrentIndex(7);
    f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/funcionarios_descricoes_historicos.png"));
    f->BotaoCancelar->click();

    // CARGO 0 shows "000" and no name; insert empties every label.
    vaiPara(f, "000020");
    f->Act_Alterar->trigger();
    EXPECT_EQ(edit(f, "DbeCargo")->text(), "000");
    EXPECT_EQ(f->LDescCargo->text(), "");
    EXPECT_EQ(f->LDescHist1->text(), "");
    f->BotaoCancelar->click();
    vaiPara(f, "000010");
    // Opening 000010 fills the labels again after 000020 left them empty. Without this detour the
    // check after the insert would find empty labels even if nothing had cleared them.
    f->Act_Alterar->trigger();
    f->BotaoCancelar->click();
    f->Act_Inserir->trigger();
    for (QLabel* l : {f->LDescCargo, f->LDescSindicato, f->LDescHist4}) EXPECT_EQ(l->text(), "") << l->objectName().toStdString();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
}

TEST_F(FuncionariosTest, APickedCodeIsStoredAsItsNumberAndNamedAtOnce)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000020");
    f->Act_Alterar->trigger();
    escolheNoSeletor("012");
    // Runs the picker from opening to closing: the timer set on the line before chooses 012 while
    // this call waits, so the results can be checked right after it.
    f->JvXPButton1->click();
    EXPECT_EQ(edit(f, "DbeSindicato")->text(), "012");
    EXPECT_EQ(f->LDescSindicato->text(), "SIND. METALURGICOS");

    // Each item button fills its own field and label only: "Histórico 004" is JvXPButton5.
    escolheNoSeletor("104");
    f->JvXPButton5->click();
    EXPECT_EQ(edit(f, "DbeHist04")->text(), "104");
    EXPECT_EQ(f->LDescHist4->text(), "ITEM 4");
    // The other four item edits and labels must stay empty, which would catch a button wired to
    // its neighbour's field.
    for (const char* e : {"DbeHist01", "DbeHist02", "DbeHist03", "DbeHist05"}) EXPECT_EQ(edit(f, e)->text(), "") << e;
    for (QLabel* l : {f->LDescHist1, f->LDescHist2, f->LDescHist3, f->LDescHist5}) EXPECT_EQ(l->text(), "");

    // A cancelled picker leaves the code and its name.
    QTimer::singleShot(0, [] {
        // Guards against the picker not having opened, in which case there is nothing to reject.
        if (FoSelecaoMultipla) FoSelecaoMultipla->reject();
    });
    f->JvXPButton1->click();
    EXPECT_EQ(edit(f, "DbeSindicato")->text(), "012");
    EXPECT_EQ(f->LDescSindicato->text(), "SIND. METALURGICOS");

    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    // The field holds the number 12; the "012" seen in the edit is only its display form.
    EXPECT_EQ(valor("000020", "COD_SIND"), QVariant(12));
    EXPECT_EQ(valor("000020", "HISTO4"), QVariant(104));
    // An item that was not picked stays null and does not become 0.
    EXPECT_TRUE(valor("000020", "HISTO3").isNull());
}

// A list: the entry chosen, the value stored, and the entry shown when the row is read again.
struct CasoLista {
    const char* campo;
    const char* entrada;
    // A null value here means that the field must be empty after the save.
    QVariant gravado;
};

// Joins the employees and helpers of FuncionariosTest with one CasoLista per run.
class ListaCodigosTest : public FuncionariosTest, public ::testing::WithParamInterface<CasoLista> {};

TEST_P(ListaCodigosTest, StoresTheEntrysCodeAndShowsItAgain)
{
    const CasoLista& c = GetParam();
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000010");
    f->Act_Alterar->trigger();
    escolhe(lista(f, c.campo), QString::fromUtf8(c.entrada));
    f->BotaoGravar->click();
    ASSERT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    const QVariant v = valor("000010", c.campo);
    // Nulls are compared first, because a null and an empty text both turn into "" and could not
    // be told apart by toString().
    EXPECT_EQ(v.isNull(), c.gravado.isNull());
    if (!c.gravado.isNull()) {
        // Compared as text so that number codes such as 13 and letter codes such as "H" take the
        // same path. The blank in "J " counts as well.
        EXPECT_EQ(v.toString(), c.gravado.toString());
    }
    // Nothing moves the grid between the save and this line, so the row just saved has to be still
    // the current one.
    f->Act_Alterar->trigger();
    EXPECT_EQ(lista(f, c.campo)->currentText(), QString::fromUtf8(c.entrada));
    f->BotaoCancelar->click();
}

// The cases cover the ways a code can differ from its entry: "05 - ..." stores the number 5
// without the zero, "Z5- ..." stores a text, the empty entry of VINCULO stores null, and "0 - ..."
// of AD_QUINZ stores a real 0 and not null.
INSTANTIATE_TEST_SUITE_P(
    Funcionarios, ListaCodigosTest,
    ::testing::Values(CasoLista{"CAUS_RESC", "J - Rescisao do contrato de trabalho por iniciativa do empregado.", "J "},
                      CasoLista{"CAUS_RESC", "H - Rescisao com justa causa por iniciativa do empregador.", "H"},
                      CasoLista{"CAUS_RETOR", "Z5- Outros retornos de afast. temporario e/ou licensa.", "Z5"},
                      CasoLista{"VINCULO", "13-Contrib. Individual-Trabalhador Autonomo ou a este equiparado, inclusive o "
                                           "operador de maquina com contrib. sobre remuneracao.", 13},
                      CasoLista{"VINCULO", "", QVariant()},
                      CasoLista{"INSTRUCAO", "05 - 1a Grau Completo", 5},
                      CasoLista{"SEXO", "Feminino", "F"},
                      CasoLista{"TIPO_ENIO", "Q - Quinquenio ", "Q"},
                      CasoLista{"NACIONAL", "99 - Estrangeiro", 99},
                      CasoLista{"COD_ADMISS", "25 - Contr. Prazo Determinado", "25"},
                      CasoLista{"FLAG_AVISO", "A - Ausencia/Dispensa ", "A"},
                      CasoLista{"AD_QUINZ", "0 - Nao calcula Adiantamento quinzenal", 0}));

TEST_F(FuncionariosTest, StoredCodesShowTheirEntriesAndVinculosTwoControlsStayInStep)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000010");
    f->Act_Alterar->trigger();
    // The stored 9 finds the entry that begins with "09": the comparison goes by the entry's code,
    // not by its text.
    EXPECT_EQ(lista(f, "INSTRUCAO")->currentText(), "09 - Superior Completo");
    EXPECT_EQ(lista(f, "CAUS_RESC")->currentText(),
              "J - Rescisao do contrato de trabalho por iniciativa do empregado.");
    EXPECT_EQ(lista(f, "VINCULO")->currentText(), "01-Empregado");
    EXPECT_EQ(edit(f, "Dbe_VINCULO")->text(), "1");
    EXPECT_EQ(lista(f, "SEXO")->currentIndex(), -1);   // empty: no entry
    EXPECT_EQ(lista(f, "VINCULO")->itemText(0), "");

    escolhe(lista(f, "VINCULO"), "02-Trabalhador avulso");
    EXPECT_EQ(edit(f, "Dbe_VINCULO")->text(), "2");
    escolhe(lista(f, "VINCULO"), "");
    EXPECT_EQ(edit(f, "Dbe_VINCULO")->text(), "");
    // setTextAsTyped() also writes the field, so the list can be checked without leaving the edit.
    edit(f, "Dbe_VINCULO")->setTextAsTyped("7");
    EXPECT_EQ(lista(f, "VINCULO")->currentText(), "07-Menor Aprendiz (Lei 10.097/2000)");
    f->BotaoCancelar->click();

    vaiPara(f, "000020");
    f->Act_Alterar->trigger();
    EXPECT_EQ(lista(f, "INSTRUCAO")->currentText(), "03 - 4a Serie Completa do 1a Grau");
    // Not -1 as for SEXO above: this list has an entry for the empty value, so a null field
    // selects it.
    EXPECT_EQ(lista(f, "VINCULO")->currentIndex(), 0);   // empty field: the empty entry
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
}

TEST_F(FuncionariosTest, AnEmployeeEnteredThroughEveryControlIsStoredShownAgainAndLogged)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    f->Act_Inserir->trigger();
    // Used for its field definitions: type and size decide what is entered into each control.
    const plat::Table& t = f->controle().TabelaPadraoForm;
    // What each field was given: the text typed, or the entry chosen.
    std::map<QString, QString> digitado;
    int n = 0;
    for (const ControlePainel& c : f->descricao().controles) {
        // Keyed by field, so the second control met for VINCULO is skipped and does not overwrite
        // the value given through the first.
        if (digitado.count(c.campo)) continue;   // VINCULO's second control
        QWidget* w = f->controle(c.nome);
        // Counts only the fields that get a value. As n goes into the texts, numbers and dates,
        // they differ from field to field, and a control bound to a wrong field shows up in the
        // comparisons below.
        ++n;
        if (auto* l = qobject_cast<plat::DbFixedCombo*>(w)) {
            // Takes the last entry, which the check after the save finds again as the last item of
            // the schema's list.
            const int i = l->count() - 1;
            l->setCurrentIndex(i);
            emit l->activated(i);
            digitado[c.campo] = l->itemText(i);
            continue;
        }
        const plat::FieldDef& d = t.fieldDefs()[size_t(t.fieldIndex(c.campo))];
        QString v;
        switch (d.type) {
        // The number comes first so that cutting to the field's size keeps what makes the text
        // distinct: 3 and FONE give "3FONE".
        case plat::FieldType::Alpha: v = QStringLiteral("%1%2").arg(n).arg(c.campo).left(d.size); break;
        // A quarter is exact in binary, so the number comes back with the same two decimals, and
        // the comma is the decimal sign the edits expect.
        case plat::FieldType::Number: v = QStringLiteral("%1,25").arg(n); break;
        // Adding days to a fixed date gives only real dates: n = 31 gives 01/02/2020.
        case plat::FieldType::Date: v = QDate(2020, 1, 1).addDays(n).toString("dd/MM/yyyy"); break;
        // Starting from 100 gives three digits, so a field shown as "000" has nothing to pad and
        // reads back as typed; a 5 would come back as "005".
        default: v = QString::number(100 + n); break;
        }
        // Set after the switch to replace the generated texts. The code already has its six
        // digits, and the log lines checked below repeat these three values.
        if (c.campo == "CODFUN") v = "000030";
        if (c.campo == "NOME") v = "CARLA SOUZA";
        if (c.campo == "VLR_SALAR") v = "2500,75";
        // The masked edits take the usual forms and store the digits.
        if (c.campo == "CEP") v = "04101-300";
        // This number and the PIS have right check digits; with wrong ones the save would ask a
        // question, and the check for no messages would fail.
        if (c.campo == "NR_CPF") v = "529.982.247-25";
        if (c.campo == "NR_PIS") v = "123.45678.90-0";
        if (auto* e = qobject_cast<plat::DbDateEdit*>(w)) {
            e->setDate(QDate::fromString(v, "dd/MM/yyyy"));
            // The edit never gets the focus here, so leaving it cannot write the date. This call
            // does it.
            e->writeToField();
        } else {
            qobject_cast<plat::DbEdit*>(w)->setTextAsTyped(v);
        }
        digitado[c.campo] = v;
    }
    // 117 controls less the second one of VINCULO.
    EXPECT_EQ(digitado.size(), 116u);
    for (int p = 0; p < f->JvPageControl1->count(); ++p) {
        f->JvPageControl1->setCurrentIndex(p);
        f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/funcionarios_pagina%1.png").arg(p + 1));
    }
    f->BotaoGravar->click();
    ASSERT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    // The log shows the salary as 2500,75, without the thousands point the grid uses.
    EXPECT_EQ(auditoria(), QStringList({QString::fromUtf8("I:foCadFuncionarios:Inclusão de cadastro de funcionários |Codigo: "
                                                          "000030|Nome: CARLA SOUZA|Salário: 2500,75")}));

    // Stored as typed: each field's text, each list's code.
    plat::Table gravado(pasta, "CADFUN.db");
    gravado.open();
    ASSERT_TRUE(gravado.findKey({{"CODFUN", "000030"}}));
    for (const ControlePainel& c : f->descricao().controles) {
        if (c.tipo == TipoControle::ListaFixa) {
            // The expected code comes from the schema and not from the control, so this also
            // checks that both have the same entry at the end.
            const schema::ListaCodigos* l = schema::listaCodigos(c.campo);
            EXPECT_EQ(gravado.fieldByName(c.campo).value().toString(), l->itens.back().valor.toString()) << c.campo.toStdString();
        } else if (c.campo != "VINCULO") {
            QString esperado = digitado[c.campo];
            // An edit with a digit mask shows separators but stores digits only: "04101-300" is
            // expected as "04101300".
            if (auto* e = edit(f, c.nome); e && !e->digitMasks().isEmpty()) esperado.remove(QRegularExpression("[^0-9]"));
            EXPECT_EQ(gravado.fieldByName(c.campo).displayText(), esperado) << c.campo.toStdString();
        }
    }
    EXPECT_EQ(gravado.fieldByName("CAUS_RESC").asString(), "Z5");
    EXPECT_EQ(gravado.fieldByName("VINCULO").asInteger(), 21);

    // Read back on edit: every control shows what was given; the changes are logged.
    f->Act_Alterar->trigger();
    for (const ControlePainel& c : f->descricao().controles) {
        QWidget* w = f->controle(c.nome);
        if (auto* l = qobject_cast<plat::DbFixedCombo*>(w)) {
            EXPECT_EQ(l->currentText(), digitado[c.campo]) << c.campo.toStdString();
        } else if (auto* e = qobject_cast<QLineEdit*>(w); e && c.campo != "VINCULO") {
            EXPECT_EQ(e->text(), digitado[c.campo]) << c.campo.toStdString();
        }
    }
    EXPECT_EQ(edit(f, "Dbe_VINCULO")->text(), "21");
    auto* nome = edit(f, "DbeNome");
    nome->selectAll();
    QTest::keyClicks(nome, "CARLA S. SOUZA");
    f->JvPageControl1->setCurrentIndex(5);
    auto* salario = edit(f, "Dbe_VLR_SALAR");
    salario->selectAll();
    QTest::keyClicks(salario, "2600");
    f->BotaoGravar->click();
    ASSERT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    ASSERT_EQ(auditoria().size(), 2);
    EXPECT_EQ(auditoria()[1], QString::fromUtf8("E:foCadFuncionarios:Edição de de cadastro de funcionários |Codigo: "
                                                 "000030|Nome: CARLA S. SOUZA|Salário: 2600"));
    EXPECT_EQ(valor("000030", "VLR_SALAR").toDouble(), 2600.0);

    // The answer is queued before the delete, which asks for confirmation while trigger() is still
    // running.
    msgs.answer(plat::BtnYes);
    f->Act_Excluir->trigger();
    ASSERT_EQ(auditoria().size(), 3);
    // The log of the deletion carries the values of the last save, not those of the insert.
    EXPECT_EQ(auditoria()[2], QString::fromUtf8("X:foCadFuncionarios:Exclusão de cadastro de funcionários |Codigo: "
                                                "000030|Nome: CARLA S. SOUZA|Salário: 2600"));
}

TEST_F(FuncionariosTest, TheMenuCommandOpensTheScreen)
{
    // The registry is one object shared by the whole process. It is emptied before the test, so
    // that only the forms registered here are known, and again at the end, so that later tests do
    // not find them.
    RegistroForms::instancia().limpa();
    RegistraFormsCadastro();
    const ComandoMenu* c = ComandoPorHandler("Funcionrios1Click");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->permissao, "Fol-AcessoCadFuncionarios");
    // A QPointer turns null when its widget is destroyed, so the check below would notice a screen
    // that closed itself at once.
    QPointer<QWidget> w = ExecutaComando(*c);
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<TfoCadFuncionarios*>(w.data()));
    EXPECT_EQ(w->objectName(), "foCadFuncionarios");
    EXPECT_EQ(qobject_cast<TfoCadastro*>(w.data())->DbGrid->model()->rowCount(), 2);
    RegistroForms::instancia().limpa();
}

TEST_F(FuncionariosTest, AStoredValueOutsideItsListShowsNoEntryAndIsKeptOnSave)
{
    // Three ways to miss a list: X and 8 are no codes of it, and "J" lacks the blank of the code
    // "J ", which is compared exactly.
    linha("CADFUN", {{"CODFUN", "000030"}, {"NOME", "CARLOS"}, {"SEXO", "X"}, {"VINCULO", 8}, {"CAUS_RESC", "J"}});
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000030");
    f->Act_Alterar->trigger();
    for (const char* c : {"SEXO", "VINCULO", "CAUS_RESC"}) EXPECT_EQ(lista(f, c)->currentIndex(), -1) << c;
    EXPECT_EQ(edit(f, "Dbe_VINCULO")->text(), "8");
    // Nothing was changed, so a list without a selection must not write its emptiness over the
    // stored value.
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(valor("000030", "SEXO").toString(), "X");
    EXPECT_EQ(valor("000030", "VINCULO").toInt(), 8);
    EXPECT_EQ(valor("000030", "CAUS_RESC").toString(), "J");
}

TEST_F(FuncionariosTest, TheCodeIsRequiredFilledToSixDigitsAndRefusedWhenAnEmployeeHasItInAnyForm)
{
    // A converted company's short code.
    linha("CADFUN", {{"CODFUN", "7"}, {"NOME", "CURTA"}});
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    struct Caso { const char* codigo; const char* mensagem; };
    // Blanks alone count as no code. "10" is filled to 000010, which exists, while "000007" and
    // "07" both mean the stored "7"; the message names the code as it is stored, not as it was
    // typed.
    const Caso recusados[] = {
        {"", "Informe o código do funcionário (campo \"Codigo\")."},
        {"  ", "Informe o código do funcionário (campo \"Codigo\")."},
        {"10", "Já existe funcionário com o código 000010."},
        {"000007", "Já existe funcionário com o código 7."},
        {"07", "Já existe funcionário com o código 7."},
    };
    for (const Caso& c : recusados) {
        f->Act_Inserir->trigger();
        edit(f, "DbeNome")->setTextAsTyped("NOVA");
        edit(f, "DbeCod")->setTextAsTyped(QString::fromUtf8(c.codigo));
        // Leaves the page of the code, so that finding page 0 and the focus on the code afterwards
        // proves that the refusal went back to them.
        f->JvPageControl1->setCurrentIndex(3);
        msgs.shown.clear();
        f->BotaoGravar->click();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.mensagem)}) << c.codigo;
        EXPECT_TRUE(f->controle().pendente()) << c.codigo;
        EXPECT_EQ(f->JvPageControl1->currentIndex(), 0) << c.codigo;
        EXPECT_EQ(foco(), "DbeCod") << c.codigo;
        // The refused insert is still pending and has to be dropped before the next one can start.
        f->BotaoCancelar->click();
    }
    EXPECT_TRUE(auditoria().isEmpty());
    msgs.shown.clear();
    // Codes made of digits are filled with zeros to six, after the blanks around them are dropped:
    // "30" gives 000030 and " 4 " gives 000004. "A1" is not a number and stays as typed.
    for (const char* c : {"30", " 4 ", "A1"}) {
        f->Act_Inserir->trigger();
        edit(f, "DbeCod")->setTextAsTyped(QString::fromLatin1(c));
        f->BotaoGravar->click();
        EXPECT_FALSE(f->controle().pendente()) << c;
    }
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    for (const char* gravado : {"000030", "000004", "A1"}) EXPECT_EQ(valor(gravado, "CODFUN").toString(), gravado);
    // Seven characters are refused, not cut to six.
    f->Act_Inserir->trigger();
    edit(f, "DbeCod")->setTextAsTyped("0000031");
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("O campo \"Codigo\" aceita no máximo 6 caracteres: \"0000031\" tem 7.")});
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_EQ(edit(f, "DbeCod")->text(), "0000031");
}

TEST_F(FuncionariosTest, MaskedEditsTakeTheUsualFormsAndStoreTheDigits)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    f->Act_Inserir->trigger();
    // Filled to 000040 by the save, the code under which the values are read below.
    edit(f, "DbeCod")->setTextAsTyped("40");
    struct Caso { const char* controle; const char* digitado; const char* mostrado; QVariant gravado; };
    // NR_CPF appears twice, so the second value replaces the first and is the one saved. As a
    // number it loses its leading zero, and the mask puts it back to show eleven digits.
    const Caso casos[] = {
        {"Dbe_CEP", "04101-300", "04101-300", "04101300"},
        {"Dbe_NR_CPF", "52998224725", "529.982.247-25", 52998224725.0},
        {"Dbe_NR_CPF", "012.345.678-90", "012.345.678-90", 1234567890.0},   // the leading zero shown again
        {"Dbe_NR_PIS", "123.45678.90-0", "123.45678.90-0", 12345678900.0},
    };
    for (const Caso& c : casos) {
        edit(f, c.controle)->setTextAsTyped(QString::fromLatin1(c.digitado));
        // The edit puts the typed text into its mask at once: 52998224725 reads 529.982.247-25
        // even before the save.
        EXPECT_EQ(edit(f, c.controle)->text(), c.mostrado) << c.controle;
    }
    f->BotaoGravar->click();
    ASSERT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(valor("000040", "CEP").toString(), "04101300");
    EXPECT_EQ(valor("000040", "NR_CPF").toDouble(), 1234567890.0);
    EXPECT_EQ(valor("000040", "NR_PIS").toDouble(), 12345678900.0);

    // Letters, or more digits than the mask holds, are refused at the save with the label.
    const std::pair<const char*, const char*> recusados[] = {
        {"Dbe_CEP", "O campo \"Cep\" aceita no máximo 8 dígitos: \"04101-3000\" tem 9."},
        {"Dbe_NR_CPF", "O campo \"CPF\" aceita só números, com ou sem os separadores de \"000.000.000-00\"."},
    };
    f->Act_Alterar->trigger();
    edit(f, "Dbe_NR_CPF")->setTextAsTyped("529.982.247-2X");
    edit(f, "Dbe_CEP")->setTextAsTyped("04101-3000");
    // Both edits are wrong at the same time, but each save reports only the first in the order of
    // the pages: the CEP on page 0, then the CPF on page 2. Emptying the refused edit lets the
    // next save reach the other.
    for (const auto& [controle, texto] : recusados) {
        msgs.shown.clear();
        f->BotaoGravar->click();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(texto)});
        EXPECT_EQ(foco(), controle);
        edit(f, controle)->setTextAsTyped("");
    }
    msgs.shown.clear();
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_TRUE(valor("000040", "CEP").isNull());

    // Separators only where the mask has them: "1.5" is no CPF 15.
    for (const char* texto : {"1.5", "529.982.24-725", "5299822472-5", "529982247-25", "529.982.247.25"}) {
        f->Act_Alterar->trigger();
        edit(f, "Dbe_NR_CPF")->setTextAsTyped(QString::fromLatin1(texto));
        msgs.shown.clear();
        f->BotaoGravar->click();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(recusados[1].second)}) << texto;
        f->BotaoCancelar->click();
        EXPECT_EQ(valor("000040", "NR_CPF").toDouble(), 0.0) << texto;   // emptied above
    }
}

TEST_F(FuncionariosTest, ARefusedSaveNamesTheFieldByItsLabelOnItsPageAndFocusesIt)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000010");
    f->Act_Alterar->trigger();
    struct Caso { const char* controle; const char* texto; int pagina; const char* mensagem; };
    const Caso casos[] = {
        {"Dbe_INSALUBRE", "99999", 5, "O valor 99999 está fora dos limites do campo \"Insalubre\"."},
        {"Dbe_DEPENDEN", "-1", 5, "O campo \"Dependente\" não aceita número negativo."},
        {"Dbe_RG", "12.345.678-9", 2, "O campo \"Rg\" aceita no máximo 10 caracteres: \"12.345.678-9\" tem 12."},
        {"Dbe_VLR_SALAR", "1.500,5x", 5, "\"1.500,5x\" não é um número válido (campo \"Valor Salário\")."},
        // 15 digits, one more than the money's 922.337.203.685.477,5807 holds.
        {"Dbe_VLR_SALAR", "999.999.999.999.999", 5, "O valor 999.999.999.999.999 está fora dos limites do campo \"Valor Salário\"."},
    };
    for (const Caso& c : casos) {
        edit(f, c.controle)->setTextAsTyped(QString::fromUtf8(c.texto));
        EXPECT_EQ(edit(f, c.controle)->text(), QString::fromUtf8(c.texto)) << c.controle;   // never cut
        // Goes back to the first page each time, so that the page found after the save is the one
        // the refusal opened.
        f->JvPageControl1->setCurrentIndex(0);
        msgs.shown.clear();
        f->BotaoGravar->click();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.mensagem)}) << c.controle;
        EXPECT_EQ(f->JvPageControl1->currentIndex(), c.pagina) << c.controle;
        EXPECT_EQ(foco(), c.controle);
        EXPECT_TRUE(f->controle().pendente());
        if (&c == &casos[0]) f->grab().save(QStringLiteral(PAYMORA_BIN_DIR "/funcionarios_gravacao_recusada.png"));
        // "1" is valid in each of these fields, so the next round has only its own error to
        // report. The last check of the test finds the 1 left in INSALUBRE.
        edit(f, c.controle)->setTextAsTyped("1");
    }
    // A date typed and still in its edit: "Gravar" refuses it the same way.
    auto* admissao = qobject_cast<plat::DbDateEdit*>(f->controle("Dbe_DT_ADMIS"));
    admissao->setFocus();
    admissao->selectAll();
    QTest::keyClicks(admissao, "31022025");
    msgs.shown.clear();
    // click() leaves the focus in the date edit, so the save itself has to write and check the
    // pending text.
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("\"31/02/2025\" não é uma data válida (campo \"Data Admissão\").")});
    EXPECT_EQ(f->JvPageControl1->currentIndex(), 0);
    EXPECT_EQ(foco(), "Dbe_DT_ADMIS");
    admissao->setDate(QDate(2025, 2, 28));
    f->BotaoGravar->click();
    EXPECT_FALSE(f->controle().pendente());
    EXPECT_EQ(valor("000010", "DT_ADMIS").toDate(), QDate(2025, 2, 28));
    EXPECT_EQ(valor("000010", "INSALUBRE").toInt(), 1);
}

TEST_F(FuncionariosTest, ADateOrATooLongTextIsRefusedWhenTheEditIsLeft)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000010");
    f->Act_Alterar->trigger();
    auto* nasc = qobject_cast<QLineEdit*>(f->controle("Dbe_DT_NASC"));
    nasc->setFocus();
    nasc->selectAll();
    QTest::keyClicks(nasc, "31022025");
    QTest::keyClick(nasc, Qt::Key_Return);   // Enter moves on
    // Runs the events that leaving the edit may have queued, so that the focus checked below is
    // the final one.
    QCoreApplication::processEvents();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("\"31/02/2025\" não é uma data válida (campo \"Data Nasc.\").")});
    EXPECT_EQ(foco(), "Dbe_DT_NASC");
    // Corrected, it lets the clerk go on.
    nasc->selectAll();
    QTest::keyClicks(nasc, "28022025");
    msgs.shown.clear();
    QTest::keyClick(nasc, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    // The field after DT_NASC in the tab order of the page, so Enter moved one step and no
    // further.
    EXPECT_EQ(foco(), "Dbe_CIDADE_NAS");

    auto* cep = edit(f, "Dbe_CEP");
    cep->setFocus();
    QTest::keyClicks(cep, "041013000");
    QTest::keyClick(cep, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("O campo \"Cep\" aceita no máximo 8 dígitos: \"041013000\" tem 9.")});
    EXPECT_EQ(foco(), "Dbe_CEP");
    EXPECT_EQ(cep->text(), "041013000");   // not cut

    // Cancelling checks nothing and drops the texts.
    msgs.shown.clear();
    // Mouse events are sent instead of calling click(), which would skip any change of focus that
    // a real press brings. The CEP edit still holds nine digits, and leaving it this way must
    // raise no message.
    QTest::mouseClick(f->BotaoCancelar, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_FALSE(f->controle().pendente());
    // 28/02/2025 passed its check when the edit was left, but it was only in the pending edit, so
    // the cancel drops it too.
    EXPECT_TRUE(valor("000010", "DT_NASC").isNull());
    EXPECT_TRUE(valor("000010", "CEP").isNull());
}

TEST_F(FuncionariosTest, APisOrCpfAnotherEmployeeHasAsksBeforeTheSave)
{
    // The numbers go straight into the table before the screen opens, so none of the questions
    // asked by the screen's save come into play.
    plat::Table t(pasta, "CADFUN.db");
    t.open();
    ASSERT_TRUE(t.findKey({{"CODFUN", "000010"}}));
    t.edit();
    t.fieldByName("NR_PIS").setValue(12345678900.0);
    t.fieldByName("NR_CPF").setValue(52998224725.0);
    t.post();
    t.close();
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    // Her own numbers, saved again, ask nothing.
    vaiPara(f, "000010");
    f->Act_Alterar->trigger();
    // The search for the same number has to leave out the employee being saved, or each save of
    // hers would ask about herself.
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();

    f->Act_Inserir->trigger();
    edit(f, "DbeCod")->setTextAsTyped("30");
    // The PIS is typed with its separators and the CPF without. Both must match the stored
    // numbers, which have none, and the questions show both in the masked form.
    edit(f, "Dbe_NR_PIS")->setTextAsTyped("123.45678.90-0");
    edit(f, "Dbe_NR_CPF")->setTextAsTyped("52998224725");
    const QString pis = QString::fromUtf8("O PIS 123.45678.90-0 já está no cadastro do funcionário 000010 - ANA LIMA. "
                                          "Gravar assim mesmo?");
    const QString cpf = QString::fromUtf8("O CPF 529.982.247-25 já está no cadastro do funcionário 000010 - ANA LIMA. "
                                          "Gravar assim mesmo?");
    // A single No is enough: it ends the save at the first question, so the CPF is not asked
    // about.
    msgs.answer(plat::BtnNo);
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), QStringList{pis});
    EXPECT_EQ(msgs.shown.back().buttons, plat::BtnYes | plat::BtnNo);
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_EQ(f->JvPageControl1->currentIndex(), 2);
    EXPECT_EQ(foco(), "Dbe_NR_PIS");
    EXPECT_EQ(auditoria().size(), 1);   // her own save only

    msgs.shown.clear();
    msgs.answer(plat::BtnYes);
    msgs.answer(plat::BtnYes);
    f->BotaoGravar->click();
    // One Yes answers one question, hence two queued answers. The PIS is asked about first here,
    // unlike the check-digit questions, which begin with the CPF.
    EXPECT_EQ(msgs.texts(), (QStringList{pis, cpf}));
    EXPECT_FALSE(f->controle().pendente());
    EXPECT_EQ(valor("000030", "NR_PIS").toDouble(), 12345678900.0);
}

TEST_F(FuncionariosTest, APisOrCpfWithWrongCheckDigitsAsksBeforeTheSave)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000010");
    f->Act_Alterar->trigger();
    // For 1234567890 the weighted sum is 231, a multiple of 11, so the right digit is 0 and not 1.
    // For the CPF 529982247 the sums 295 and 347 leave 9 and 6 when divided by 11, which gives the
    // digits 2 and 5, not 24.
    edit(f, "Dbe_NR_PIS")->setTextAsTyped("123.45678.90-1");
    edit(f, "Dbe_NR_CPF")->setTextAsTyped("529.982.247-24");
    const QString pis = QString::fromUtf8("PIS 123.45678.90-1 com dígito verificador inválido. Gravar assim mesmo?");
    const QString cpf = QString::fromUtf8("CPF 529.982.247-24 com dígito verificador inválido. Gravar assim mesmo?");
    // Asked in the tab order of the page: the CPF comes first.
    msgs.answer(plat::BtnNo);
    f->BotaoGravar->click();
    ASSERT_EQ(msgs.texts(), QStringList{cpf});
    EXPECT_EQ(msgs.shown.back().buttons, plat::BtnYes | plat::BtnNo);
    EXPECT_TRUE(f->controle().pendente());
    EXPECT_EQ(f->JvPageControl1->currentIndex(), 2);
    EXPECT_EQ(foco(), "Dbe_NR_CPF");
    // The No stopped the whole save, so the PIS, not yet asked about, was not written either.
    EXPECT_TRUE(valor("000010", "NR_PIS").isNull());
    EXPECT_TRUE(auditoria().isEmpty());

    msgs.shown.clear();
    msgs.answer(plat::BtnYes);
    msgs.answer(plat::BtnYes);
    f->BotaoGravar->click();
    EXPECT_EQ(msgs.texts(), (QStringList{cpf, pis}));
    EXPECT_FALSE(f->controle().pendente());
    // After two Yes answers the numbers are stored as typed, with their wrong digits; the check
    // only warns.
    EXPECT_EQ(valor("000010", "NR_PIS").toDouble(), 12345678901.0);
    EXPECT_EQ(valor("000010", "NR_CPF").toDouble(), 52998224724.0);

    // Right digits, a CPF whose leading zero the number field dropped among them, ask nothing.
    f->Act_Alterar->trigger();
    edit(f, "Dbe_NR_PIS")->setTextAsTyped("12345678900");
    // Stored as 1234567890, with ten digits. The check has to put the zero back in front before it
    // weighs the digits, or this valid number would raise a question.
    edit(f, "Dbe_NR_CPF")->setTextAsTyped("012.345.678-90");
    msgs.shown.clear();
    f->BotaoGravar->click();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(valor("000010", "NR_CPF").toDouble(), 1234567890.0);
}

TEST_F(FuncionariosTest, AmountsAreReadTheBrazilianWayAndOtherTextsAreRefused)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000010");
    // Typed into the real edit over what it showed.
    const auto digita = [&](const char* texto) {
        // Opens the edit itself, since the save or cancel before it has closed the previous one.
        // It leaves the text in the focused edit, so the caller decides how it is checked: by a
        // save or by leaving the edit.
        f->Act_Alterar->trigger();
        f->JvPageControl1->setCurrentIndex(5);
        plat::DbEdit* e = edit(f, "Dbe_VLR_SALAR");
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(texto));
    };
    // Points separate groups of three digits and the comma starts the decimals, so "1.500" is 1500
    // and not 1.5. Blanks around the number are dropped. The last value, 12.3456, has to stay
    // last, because the refused texts below expect to find it still stored.
    const std::pair<const char*, double> aceitos[] = {
        {"1.500", 1500},         {"10.000", 10000}, {"1.500,75", 1500.75}, {"1500,75", 1500.75}, {"1500", 1500},
        // 15 significant digits, and zeros after them that change nothing.
        {"123.456.789.012,345", 123456789012.345}, {"1,50000000000000000000", 1.5},
        {"0,5", 0.5},            {"-1.234,56", -1234.56}, {"2.345.678,9", 2345678.9}, {" 12,3456 ", 12.3456},
    };
    for (const auto& [texto, gravado] : aceitos) {
        digita(texto);
        msgs.shown.clear();
        f->BotaoGravar->click();
        EXPECT_TRUE(msgs.shown.empty()) << texto << ": " << msgs.texts().join("|").toStdString();
        EXPECT_FALSE(f->controle().pendente()) << texto;
        EXPECT_EQ(valor("000010", "VLR_SALAR").toDouble(), gravado) << texto;
    }
    // Points that do not form groups of three, a second comma, and forms other number parsers
    // accept, such as "inf" or "1e5", are refused. So is "0,1234567890123456", which has 16
    // significant digits.
    const char* recusados[] = {"1.5", "1.50", "1.5000", "1,5,0", "1.500.", "12.34", "1,500.75", "inf", "nan", "1e5", "R$ 10",
        // More than the 15 significant digits a number field keeps exactly.
        "1234567890123456789", "12345678901234567,89", "1,0000000000000001", "0,1234567890123456"};
    for (const char* texto : recusados) {
        digita(texto);
        msgs.shown.clear();
        f->BotaoGravar->click();
        // A decimal point typed for the comma is told how to type it.
        const QString t = QString::fromLatin1(texto);
        // The hint belongs only to digits, one point and digits: "1.50" suggests "1,50". "1.500."
        // and "1,500.75" do not fit the pattern and get the plain message.
        const QString dica = QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(t).hasMatch()
                                 ? QString::fromUtf8(" Os decimais vêm depois da vírgula: \"%1\".").arg(QString(t).replace('.', ','))
                                 : QString();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("\"%1\" não é um número válido (campo \"Valor Salário\").").arg(t) + dica})
            << texto;
        EXPECT_TRUE(f->controle().pendente()) << texto;
        EXPECT_EQ(foco(), "Dbe_VLR_SALAR") << texto;
        // Ends the pending edit so that the next text can open its own, and the stored amount must
        // still be the last accepted one.
        f->BotaoCancelar->click();
        EXPECT_EQ(valor("000010", "VLR_SALAR").toDouble(), 12.3456) << texto;
    }
    // Leaving the edit refuses the text at once and keeps the focus on it.
    digita("1.5");
    msgs.shown.clear();
    // Enter is sent to the edit itself, so the refusal comes from leaving it, without any save.
    QTest::keyClick(edit(f, "Dbe_VLR_SALAR"), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("\"1.5\" não é um número válido (campo \"Valor Salário\"). Os decimais vêm depois da vírgula: \"1,5\".")});
    EXPECT_EQ(foco(), "Dbe_VLR_SALAR");
    EXPECT_EQ(edit(f, "Dbe_VLR_SALAR")->text(), "1.5");   // never cut
    f->BotaoCancelar->click();
}

TEST_F(FuncionariosTest, EditAndDeleteActOnlyOnTheRowTheGridShows)
{
    ScriptedMessages msgs;
    TfoCadFuncionarios* f = abreTela();
    vaiPara(f, "000020");
    f->CbxComboCampoPesquisa->setCurrentIndex(1);
    // Setting the index does not run the handler of a user's choice, so it is called by hand.
    // Index 1 is the second column, NOME.
    f->CbxComboCampoPesquisaClick(1);   // Nome
    QTest::keyClicks(f->ePesquisarPor, "NINGUEM");
    ASSERT_EQ(f->DbGrid->model()->rowCount(), 0);
    // No row is visible, though the cursor stood on 000020 before the search. The edit must not
    // open that hidden row.
    f->Act_Alterar->trigger();
    EXPECT_FALSE(f->controle().pendente());
    // A Yes is ready each time, so a question, if one were asked, would go through and delete a
    // row. No message, no log entry and both names still stored show that neither attempt got that
    // far.
    for (int i = 0; i < 2; ++i) {
        msgs.answer(plat::BtnYes);
        f->Act_Excluir->trigger();
    }
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join("|").toStdString();
    EXPECT_TRUE(auditoria().isEmpty());
    EXPECT_EQ(valor("000010", "NOME").toString(), "ANA LIMA");
    EXPECT_EQ(valor("000020", "NOME").toString(), "BRUNO");

    // Narrowed to one row: that row is the one edited, whatever the cursor stood on before.
    f->ePesquisarPor->clear();
    QTest::keyClicks(f->ePesquisarPor, "ANA");
    ASSERT_EQ(f->DbGrid->model()->rowCount(), 1);
    // The one row left is 000010, while 000020 was chosen before the search, so the edit has to
    // follow the grid and not the earlier position.
    f->Act_Alterar->trigger();
    EXPECT_EQ(edit(f, "DbeCod")->text(), "000010");
    f->BotaoCancelar->click();
}
