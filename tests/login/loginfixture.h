#pragma once
// A demo installation with known passwords, the login folder in the login state and
// every message box scripted.
#include "demo/demo.h"
#include "data/db.h"
#include "platform/messages.h"
#include "shell/dmfolhageral.h"
#include "shell/globais.h"
#include "shell/permissoes.h"
#include "support/linhateste.h"
#include "support/testprefix.h"

inline const QString kSenhaSup = QStringLiteral("Adm#2024");
inline const QString kSenhaAna = QStringLiteral("ana-9x");

class LoginTest : public PrefixTest {
protected:
    void SetUp() override
    {
        demo::criaInstalacao({kSenhaSup, kSenhaAna, QString()});
        G().BaseLogin = demo::pastaLogin();
        DescartaCachePermissoes();
    }
    void TearDown() override
    {
        InstalaDmFolhaGeral(nullptr);
        DescartaCachePermissoes();
    }

    static void grava(const QString& pasta, const QString& tabela, const plat::FieldValues& v)
    {
        GravaLinhaTeste(pasta, tabela, v);
    }
    plat::ScriptedMessages msgs;
};
