/*
 * Checks the command table and the way from a command to its window. The TEST cases only read
 * ComandosMenu and compare it with counts, sample rows and a pinned file. The TEST_F cases
 * register form factories by class name and run commands through ExecutaComando. The registry and
 * the permission hook are global, so those cases use RegistroTest, which empties both before and
 * after each test.
 */
#include "platform/messages.h"
#include "registrofixture.h"
#include "shell/globais.h"

#include <QCloseEvent>
#include <QFile>
#include <QSet>
#include <stdexcept>

namespace {

struct LinhaEsperada {
    const char* handler;
    const char* caminho;
    const char* classe;
    const char* permissao;
    ModoExibicao modo;
};

// Throws for an unknown handler because a reference cannot be null; the test then fails with the
// handler's name instead of reading through a null pointer.
const ComandoMenu& comando(const char* handler)
{
    const ComandoMenu* c = ComandoPorHandler(QString::fromLatin1(handler));
    if (!c) throw std::runtime_error(handler);
    return *c;
}

} // namespace

TEST(ComandosMenu, TableHoldsEveryCommandOfEachGroupOnce)
{
    std::map<QString, int> porGrupo;
    QSet<QString> handlers, itens;
    for (const ComandoMenu& c : ComandosMenu()) {
        ++porGrupo[c.caminho.first()];
        handlers.insert(c.handler);
        itens.insert(c.nomeItem());
        EXPECT_TRUE(c.handler.endsWith("Click")) << c.handler.toStdString();
        // The SQL console has an empty permission name, so the prefix rule leaves it out.
        if (c.classe != "TFSCRIPT") {
            EXPECT_TRUE(c.permissao.startsWith("Fol-Acesso")) << c.handler.toStdString();
        }
    }
    EXPECT_EQ(ComandosMenu().size(), 62u);
    // A repeated handler or item name would make its set smaller than 62 while the table still had
    // 62 rows. The group counts add up to the same number: 20 + 1 + 6 + 32 + 3.
    EXPECT_EQ(handlers.size(), 62);
    EXPECT_EQ(itens.size(), 62);
    const std::map<QString, int> esperado = {{"Cadastros", 20}, {"Consultas", 1}, {"Folha", 6},
                                             {QString::fromUtf8("Relatórios"), 32}, {"Utilitarios", 3}};
    EXPECT_EQ(porGrupo, esperado);
}

TEST(ComandosMenu, RowsCarryTheirExactNames)
{
    // Handler names lack the accented letters of their captions (Ocorrência gives Ocorrncia), and
    // the double blank in "Históricos da  Folha" is part of the expected caption.
    const LinhaEsperada linhas[] = {
        {"Bancos1Click", "Cadastros|Bancos", "TfoCadBancos", "Fol-AcessoCadBco", ModoExibicao::NaoModal},
        {"OcorrnciaFixa1Click", "Cadastros|Ocorrência Fixa", "TfoCadOcorrenFixa", "Fol-AcessoCadOcorrenciaFixa", ModoExibicao::NaoModal},
        {"N13Salrio1Click", "Folha|13º Salário", "TfoCalc13Medias", "Fol-AcessoCalc13", ModoExibicao::Modal},
        {"AcordoHorrioTrabalho1Click", "Relatórios|Acordos e Termos|Acordo Horário Trabalho", "TfoRelAcordoHoraTrabalho", "Fol-AcessoRelAcordoHoraTrab", ModoExibicao::NaoModal},
        {"HistricosdaFolha2Click", "Relatórios|Cadastro|Históricos da  Folha", "TfoRelCadHistfp", "Fol-AcessoRelHistFolha", ModoExibicao::NaoModal},
        {"Envelope1Click", "Relatórios|Envelope", "TfoRelEnvelope", "Fol-AcessoImpEnvelope", ModoExibicao::Modal},
        {"GeraoSEFIP1Click", "Utilitarios|Geração SEFIP", "TfoGeraSefip", "Fol-AcessoGeraSefip", ModoExibicao::Modal},
        {"ConsoleSQL1Click", "Utilitarios|Console SQL", "TFSCRIPT", "", ModoExibicao::Modal},
    };
    for (const LinhaEsperada& l : linhas) {
        const ComandoMenu& c = comando(l.handler);
        EXPECT_EQ(c.caminho.join('|'), QString::fromUtf8(l.caminho)) << l.handler;
        EXPECT_EQ(c.classe, l.classe) << l.handler;
        EXPECT_EQ(c.permissao, l.permissao) << l.handler;
        EXPECT_EQ(c.exibicao, l.modo) << l.handler;
    }
    // The item name is the handler without "Click", and the variable is the class without its
    // first T: TfoCadBancos gives foCadBancos, TFSCRIPT gives FSCRIPT.
    EXPECT_EQ(comando("Bancos1Click").nomeItem(), "Bancos1");
    EXPECT_EQ(comando("Bancos1Click").variavel(), "foCadBancos");
    EXPECT_EQ(comando("ConsoleSQL1Click").variavel(), "FSCRIPT");
}

// Every command pinned from one table: separator before, caption path, handler, form class,
// permission name and showing, one tab-separated line each, in menu order.
TEST(ComandosMenu, EveryCommandMatchesThePinnedTable)
{
    QFile f(QStringLiteral(PAYMORA_GOLDEN_DIR "/menu/comandos.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList linhas;
    for (const ComandoMenu& c : ComandosMenu())
        linhas << QStringList{c.separadorAntes ? "-" : "", c.caminho.join('|'), c.handler, c.classe, c.permissao,
                              c.exibicao == ModoExibicao::Modal ? "modal" : "modeless"}.join('\t');
    // The file is opened without text translation, so its lines must end in a bare line feed; a
    // carriage return would stay in the last field. Skipping empty parts drops only what follows
    // the final line feed, since even a row without a separator starts with a tab.
    const QStringList esperadas = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Stops here on a different count, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(linhas.size(), esperadas.size());
    for (int i = 0; i < linhas.size(); ++i) EXPECT_EQ(linhas[i].toStdString(), esperadas[i].toStdString()) << "row " << i + 1;
    // The level flag is not a column of the pinned file, so it is checked separately.
    EXPECT_TRUE(comando("ConsoleSQL1Click").somenteSup);
    for (const ComandoMenu& c : ComandosMenu()) {
        if (c.handler != "ConsoleSQL1Click") {
            EXPECT_FALSE(c.somenteSup) << c.handler.toStdString();
        }
    }
}

TEST(ComandosMenu, ExactlyTheseCommandsAreModal)
{
    QSet<QString> modais;
    for (const ComandoMenu& c : ComandosMenu())
        if (c.exibicao == ModoExibicao::Modal) modais.insert(c.handler);
    const QSet<QString> esperado = {"Descalcular1Click", "N13Salrio1Click", "Resciso1Click",
                                    "EmissodeFolhadePagamento1Click", "RegistrodeFuncionrios1Click", "Envelope1Click",
                                    "GeraoGRRF1Click", "GeraoSEFIP1Click", "ConsoleSQL1Click"};
    EXPECT_EQ(modais, esperado);
}

TEST_F(RegistroTest, UnregisteredCommandOpensNothingAndRegisteredOneOpensANewWindowEachTime)
{
    const ComandoMenu& cargos = comando("Cargos1Click");
    EXPECT_FALSE(RegistroForms::instancia().registrado("TfoCadCargos"));
    EXPECT_EQ(ExecutaComando(cargos), nullptr);

    int criados = 0;
    EXPECT_TRUE(RegistraForm("TfoCadCargos", [&] { ++criados; return new FormTeste; }));
    EXPECT_FALSE(RegistraForm("TfoSemComando", [] { return new FormTeste; }));

    // QPointer becomes null when a form is deleted, so the last checks can ask whether a window
    // still exists without touching freed memory.
    QPointer<QWidget> primeiro = ExecutaComando(cargos);
    QPointer<QWidget> segundo = ExecutaComando(cargos);
    ASSERT_TRUE(primeiro && segundo);
    EXPECT_NE(primeiro, segundo);
    EXPECT_EQ(criados, 2);
    // Modeless: both stay open; the form variable holds the one created last.
    EXPECT_TRUE(primeiro->isVisible());
    EXPECT_TRUE(segundo->isVisible());
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoCadCargos"), segundo.data());
    segundo->close();
    // Closing only posts the deletion, and no event loop runs here to carry it out, so it is
    // delivered by hand. The form variable then becomes null; it does not fall back to the first
    // window, which is still open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoCadCargos"), nullptr);
    EXPECT_TRUE(primeiro);
}

// A modal command waits inside the form's own loop, for a dialog and for a plain window.
TEST_F(RegistroTest, ModalCommandWaitsUntilItsFormCloses)
{
    for (bool dialogo : {true, false}) {
        // Drops the factory of the previous round, whose captured variables have gone out of
        // scope.
        RegistroForms::instancia().limpa();
        QPointer<QWidget> criado;
        const void* endereco = nullptr;
        RegistraForm("TfoRelEnvelope", [&]() -> QWidget* {
            QWidget* w = dialogo ? static_cast<QWidget*>(new QDialog) : new FormTeste;
            w->setAttribute(Qt::WA_DeleteOnClose);
            criado = w;
            endereco = w;
            return w;
        });
        const void* visto = nullptr;
        // Must be queued before the command: ExecutaComando returns only after the form closes,
        // and the timer fires inside that form's loop. Queued afterwards, it would never get to
        // run.
        fechaModalDepois(&visto);
        ExecutaComando(comando("Envelope1Click"));
        EXPECT_NE(visto, nullptr) << dialogo;
        EXPECT_EQ(visto, endereco) << dialogo;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(criado) << dialogo;
    }
}

TEST_F(RegistroTest, PermissionHookGuardsEveryCommandButTheSqlConsole)
{
    QStringList perguntas;
    bool libera = false;
    // The hook reads libera by reference, so changing the variable later changes its answer
    // without setting a new hook.
    DefineVerificaPermissao([&](const QString& p) { perguntas << p; return libera; });
    int criados = 0;
    // Both classes share one factory and one counter, so criados goes to 1 with the bank form and
    // to 2 with the console.
    for (const char* classe : {"TfoCadBancos", "TFSCRIPT"})
        RegistraForm(classe, [&]() -> QWidget* {
            ++criados;
            auto* d = new QDialog;
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });

    EXPECT_EQ(ExecutaComando(comando("Bancos1Click")), nullptr);
    EXPECT_EQ(criados, 0);  // a refused command creates no form
    EXPECT_EQ(RegistroForms::instancia().formAtual("TfoCadBancos"), nullptr);

    libera = true;
    EXPECT_NE(ExecutaComando(comando("Bancos1Click")), nullptr);
    EXPECT_EQ(criados, 1);

    // The console asks for the level "SUP" instead (OnlyAUserOfLevelSupGetsTheConsole).
    G().NivelUsuario = QStringLiteral("SUP");
    const void* visto = nullptr;
    fechaModalDepois(&visto);
    ExecutaComando(comando("ConsoleSQL1Click"));
    EXPECT_NE(visto, nullptr);
    EXPECT_EQ(criados, 2);
    // The two questions are the refused and the granted run of Bancos1Click; the console added
    // none.
    EXPECT_EQ(perguntas, QStringList({"Fol-AcessoCadBco", "Fol-AcessoCadBco"}));
}

TEST_F(RegistroTest, ErrorWhileCreatingAFormGoesToTheErrorBox)
{
    plat::ScriptedMessages msgs;
    // The exception must not leave ExecutaComando: the caller gets nullptr and the user sees one
    // error box with the exception's own text.
    RegistraForm("TfoCadTabelas", []() -> QWidget* { throw std::runtime_error("Table does not exist: TABELAS"); });
    EXPECT_EQ(ExecutaComando(comando("Tabelas1Click")), nullptr);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs.shown[0].text, "Table does not exist: TABELAS");
}
