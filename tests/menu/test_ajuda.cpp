/*
 * Calls the help functions and the updater and checks what a recording launcher noted: program,
 * arguments and flags. Both tests walk a table of cases, with a new recorder for each row. The
 * prefix and its files last for the whole test, so what one row writes is still there for the
 * next.
 */
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "shell/ajuda.h"
#include "support/testprefix.h"

namespace {
const char* const kParam = "c/arquivos de programas/tovian/ParamFolha.ini";
}

// Only http and https addresses reach the browser; a closing slash of the setting is dropped.
TEST_F(PrefixTest, HelpPagesFollowTheBaseAddressSetting)
{
    struct Caso {
        const char* ini;  // nullptr: no settings file
        const char* central;
        const char* site;
        const char* form;
    };
    // The row without a settings file has to come first: the loop never deletes the file, so a
    // later nullptr row would read the address left by the row before it.
    const Caso casos[] = {
        {nullptr, "https://www.tovian.example/Help.html", "https://www.tovian.example",
         "https://www.tovian.example/Help/Folha/Hlp_foRelFerias.html"},
        {"[Tovian]\r\nUrlAjuda=http://ajuda.folha.test/\r\n", "http://ajuda.folha.test/Help.html",
         "http://ajuda.folha.test", "http://ajuda.folha.test/Help/Folha/Hlp_foRelFerias.html"},
        {"[Tovian]\r\nUrlAjuda=file:///etc\r\n", nullptr, nullptr, nullptr},
        {"[Tovian]\r\nUrlAjuda=javascript:alert(1)\r\n", nullptr, nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        if (c.ini) writeHostFile(prefix.host(kParam), c.ini);
        plat::RecordingLauncher rec;
        const bool abriu = AbreCentralAjuda();
        AbreSiteTovian();
        AbreAjudaForm("foRelFerias");
        EXPECT_EQ(abriu, c.central != nullptr) << c.ini;
        if (!c.central) {
            // None of the three calls may start anything for a refused address, so the row ends
            // here, before the check for three launches.
            EXPECT_TRUE(rec.started.empty()) << c.ini;
            continue;
        }
        ASSERT_EQ(rec.started.size(), 3u);
        EXPECT_EQ(rec.started[0].program, c.central);
        EXPECT_EQ(rec.started[1].program, c.site);
        EXPECT_EQ(rec.started[2].program, c.form);
        for (const plat::Launch& l : rec.started) EXPECT_TRUE(l.isUrl && l.maximised);
    }
}

TEST_F(PrefixTest, UpdaterStartsOnlyWhenConfirmedAndPresent)
{
    const QString exe = "c/arquivos de programas/tovian/atualizar/atualizar.exe";
    struct Caso {
        plat::MsgButton resposta;
        bool existe;
        bool iniciou;   // what the launcher reports
        bool encerra;
        size_t iniciados;
    };
    const Caso casos[] = {
        {plat::BtnNo, true, true, false, 0},
        {plat::BtnYes, false, true, false, 0},
        {plat::BtnYes, true, true, true, 1},
        {plat::BtnYes, true, false, false, 1},
    };
    for (const Caso& c : casos) {
        // Row 1 leaves the program file in the prefix, so row 2 must delete it to test a confirmed
        // update with nothing to start.
        if (c.existe) writeHostFile(prefix.host(exe), "x");
        else plat::deleteFile("C:\\arquivos de programas\\tovian\\atualizar\\atualizar.exe");
        plat::ScriptedMessages msgs;
        msgs.answer(c.resposta);
        plat::RecordingLauncher rec;
        rec.result = c.iniciou;
        EXPECT_EQ(ChamaAtualizador(), c.encerra);
        // One message in each row: neither a missing program nor a failed start brings up a second
        // box.
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Confirmation);
        EXPECT_EQ(msgs.shown[0].buttons, plat::BtnYes | plat::BtnNo);
        EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8("Ao chamar o procedimento de atualização, você automaticamente "
                                                        "irá encerrar o sistema, deseja continuar???"));
        // In the last row the launch is tried and reported as failed: one entry is recorded, yet
        // the call returns false and the system stays open.
        ASSERT_EQ(rec.started.size(), c.iniciados);
        if (c.iniciados) {
            EXPECT_EQ(rec.started[0].program, prefix.host(exe));
            EXPECT_TRUE(rec.started[0].args.isEmpty());
            EXPECT_FALSE(rec.started[0].maximised);
        }
    }
}
