/*
 * Repeats a record edit or a change of index until it works or the clerk gives up, which both
 * loops report as false.
 */
#include "domain/tentativas.h"

#include "data/db.h"
#include "platform/messages.h"

bool PerguntaRegistroBloqueado()
{
    return plat::msgBox(plat::MsgKind::Plain, QString::fromUtf8("Existe outro usuário alterando este registro"),
                        plat::BtnOk | plat::BtnCancel, QStringLiteral("Registro bloqueado")) == plat::BtnOk;
}

bool EditaRegistro(plat::Table& tabela)
{
    for (;;) {
        try {
            tabela.edit();
            return true;
        } catch (const plat::LockConflict&) {
            // Each refusal asks the clerk again, with no limit on the attempts; any other
            // exception leaves the loop and reaches the caller.
            if (!PerguntaRegistroBloqueado()) return false;
        }
    }
}

bool MudaChave(plat::Table& tabela, const QString& indice)
{
    if (tabela.indexName() == indice) return true;
    int falhas = 0;
    for (;;) {
        try {
            tabela.close();
            tabela.setIndexName(indice);
            tabela.open();
            return true;
        } catch (const std::exception&) {
            // The first two failures retry at once and only the third asks the clerk; a yes grants
            // three more attempts, each starting from the close.
            if (++falhas < 3) continue;
            falhas = 0;
            const QString q = QStringLiteral("Impossivel mudar chave:") + indice + QStringLiteral(" do arquivo:") +
                              tabela.tableName() + QStringLiteral(",tentar novamente");
            if (plat::msgBox(plat::MsgKind::Error, q, plat::BtnYes | plat::BtnNo) != plat::BtnYes) {
                plat::showMessage(QStringLiteral("Sair do programa e entrar novamente"));
                return false;
            }
        }
    }
}
