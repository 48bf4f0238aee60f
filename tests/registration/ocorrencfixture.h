#pragma once
// A company folder with three employees, four items, two cost centres and the events of May
// 2024, some typed and some calculated (FLAG "*"); the branch's current period is 05/2024,
// payroll type "F". The test user's group holds every events right.
#include "cadastrofixture.h"
#include "registration/cadocorrenc.h"
#include "registration/consocorrenc.h"
#include "registration/escolhefunc.h"
#include "shell/dmfolhageral.h"
#include "shell/foselecaomultipla.h"

#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>

// The rows of a query model as "item/employee" (the period's part left out).
inline QStringList itensFuncs(const plat::DataSourceModel& m)
{
    QStringList r;
    const int h = m.columnOf("HCODIGO"), f = m.columnOf("CODFUN");
    for (int i = 0; i < m.rowCount(); ++i) r << m.index(i, h).data().toString() + "/" + m.index(i, f).data().toString();
    return r;
}
// The rows a screen's grid shows, the same way.
inline QStringList itensFuncsDe(TfoTelaOcorrenc* f)
{
    return itensFuncs(static_cast<const plat::DataSourceModel&>(*f->DbGrid->sourceModel()));
}

class OcorrencTest : public CadastroTest {
protected:
    void SetUp() override
    {
        CadastroTest::SetUp();
        int n = 100;
        for (const char* p : {"Fol-IncCadOcorrenc", "Fol-AltCadOcorrenc", "Fol-ExcluirCadOcorrenc", "Fol-ImprimirCadOcorrenc"})
            linhaEm(login, "PermissoesPorGrupo", {{"CodGrupoUsuario", 1}, {"Permissao", ++n}, {"NomePermissao", p}});
        linha("FILIAL", {{"CODIGO", "001"}, {"NOME", "MATRIZ"}, {"DATA_FOLHA", QDate(2024, 5, 31)}, {"TIPO_FOL", "F"}});
        linha("CADFUN", {{"CODFUN", "000012"}, {"NOME", QString::fromUtf8("JOÃO DA SILVA")}, {"CENTCUSTO", "ADM"}});
        linha("CADFUN", {{"CODFUN", "000034"}, {"NOME", "MARIA JOANA"}, {"CENTCUSTO", "PROD"}});
        linha("CADFUN", {{"CODFUN", "000056"}, {"NOME", "PEDRO SEM CENTRO"}, {"CENTCUSTO", "XX"}});
        linha("CENTCUST", {{"COD_CCUSTO", "ADM"}, {"DESC_CUSTO", QString::fromUtf8("ADMINISTRAÇÃO")}});
        linha("CENTCUST", {{"COD_CCUSTO", "PROD"}, {"DESC_CUSTO", QString::fromUtf8("PRODUÇÃO")}});
        linha("HISTFP", {{"HCODIGO", "001"}, {"HNOME", "SALARIO"}});
        linha("HISTFP", {{"HCODIGO", "010"}, {"HNOME", "HORAS EXTRAS 50%"}});
        linha("HISTFP", {{"HCODIGO", "020"}, {"HNOME", "INSS"}});
        linha("HISTFP", {{"HCODIGO", "030"}, {"HNOME", "FALTAS"}});
        evento("2024", "05", "F", "010", "000012", "", 10, 150.5, "ADM");
        evento("2024", "05", "F", "001", "000012", "*", 0, 3000, "");
        evento("2024", "05", "F", "020", "000012", "*", 9, 270, "");
        evento("2024", "05", "F", "001", "000034", "*", 0, 2500, "");
        evento("2024", "05", "F", "010", "000034", "", 4, 60, "PROD");
        evento("2024", "04", "F", "001", "000012", "*", 0, 3000, "");
        evento("2024", "05", "A", "001", "000012", "*", 0, 1200, "");
        evento("2024", "05", "F", "010", "999999", "", 1, 1, "");   // no such employee
        evento("2024", "05", "F", "999", "000012", "", 1, 1, "");   // no such item
        evento("2024", "05", "F", "030", "000056", "", 2, 80, "XX"); // no such cost centre
        G().CodigoEmpresaAtual = "001";
        auto dm = std::make_unique<TDmFolhaGeral>();
        dm->PosicionaFilial("001");
        InstalaDmFolhaGeral(std::move(dm));
    }
    void TearDown() override
    {
        InstalaDmFolhaGeral(nullptr);
        CadastroTest::TearDown();
    }

    void evento(const char* ano, const char* mes, const char* tipo, const char* hcod, const char* codfun,
                const char* flag, double refer, double valor, const char* centro)
    {
        linha("OCORRENC", {{"OCORRANO", ano}, {"OCORRMES", mes}, {"TIPOFOLHA", tipo}, {"HCODIGO", hcod},
                           {"CODFUN", codfun}, {"FLAG", flag}, {"REFER", refer}, {"VALOR", valor},
                           {"CENTCUSTO", centro}});
    }

    // Every event row in key order: "year/month/type/item/employee/flag".
    QStringList eventos() const
    {
        QStringList r;
        plat::Table t(pasta, "OCORRENC.db");
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            QStringList c;
            for (const char* f : {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN", "FLAG"})
                c << t.fieldByName(f).asString();
            r << c.join('/');
        }
        return r;
    }
    // Runs the action on the chooser once a caller shows it; a chooser the action leaves
    // open is cancelled, so that a failing test does not hang.
    static void quandoEscolher(std::function<void(TfoEscolheFunc&)> acao, int tentativas = 200)
    {
        QTimer::singleShot(5, [acao, tentativas] {
            TfoEscolheFunc* f = foEscolheFunc;
            if (!f || !f->isVisible()) {
                if (tentativas > 0) quandoEscolher(acao, tentativas - 1);
                else ADD_FAILURE() << "chooser not open";
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            acao(*f);
            if (foEscolheFunc == f && f->isVisible()) f->reject();
        });
    }
    // The same for the picker.
    static void quandoSelecionar(std::function<void(TFoSelecaoMultipla&)> acao)
    {
        QTimer::singleShot(0, [acao] {
            TFoSelecaoMultipla* f = FoSelecaoMultipla;
            if (!f) { ADD_FAILURE() << "picker not open"; return; }
            acao(*f);
            if (FoSelecaoMultipla == f && f->isVisible()) f->reject();
        });
    }
    // Confirms the picker with the listed records of these codes.
    static void escolheNoSeletor(TFoSelecaoMultipla& f, const QStringList& codigos)
    {
        for (const QString& c : codigos)
            for (size_t i = 0; i < f.lista().size(); ++i)
                if (f.lista()[i].codigo == c) {
                    f.DbgLista->setCurrentIndex(f.DbgLista->model()->index(int(i), 0));
                    f.BtnSelClick();
                }
        f.ActSelecionaExecute();
    }

    // The entry screen shown, its first chooser handled by the action (confirmed when the
    // action does not say otherwise).
    TfoCadOcorrenc* abreEntrada(std::function<void(TfoEscolheFunc&)> acao = [](TfoEscolheFunc& e) { e.BotaoGravar->click(); })
    {
        auto feito = std::make_shared<bool>(false);
        quandoEscolher([acao, feito](TfoEscolheFunc& e) {
            acao(e);
            *feito = true;
        });
        auto* f = CriaCadastro<TfoCadOcorrenc>();
        f->show();
        for (int i = 0; i < 500 && (!*feito || foEscolheFunc); ++i) QTest::qWait(10);
        EXPECT_TRUE(*feito) << "the chooser did not open";
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return f;
    }
};
