#include "descalcula.h"

#include "data/db.h"
#include "platform/messages.h"
#include "domain/textos.h"
#include "domain/linhascalculadas.h"

void DescalculaControle::TomaEscolha(const PeriodoFuncionario& escolha)
{
    valores = escolha;
    valores.codFun = SoNumeros(escolha.codFun);
}

QString DescalculaControle::Falta() const
{
    if (valores.ano.isEmpty()) return QStringLiteral("Preencher o ano!");
    if (valores.mes.isEmpty()) return QString::fromUtf8("Preencher o mês!");
    if (valores.tipoFolha.isEmpty()) return QStringLiteral("Preencher o tipo da folha!");
    if (valores.codFun.isEmpty()) return QString::fromUtf8("Preencher o código do funcionário!");
    return QString();
}

int DescalculaControle::Apaga() const
{
    // The employee's calculation lock first (a calculation of hers open elsewhere stores its
    // group), then the engine's records and the rows in one write batch: an error between the
    // two deletes would otherwise leave "*" rows whose records are gone.
    const calculadas::TravaCalculo trava(m_base, valores.codFun);
    plat::WriteBatch lote(m_base);
    const int n = calculadas::ApagaLinhasCalculadas(m_base, {valores.ano, valores.mes, valores.tipoFolha.left(1), valores.codFun},
                                                    &trava);
    lote.commit();
    return n;
}

bool DescalculaControle::Descalcular() const
{
    const QString falta = Falta();
    if (!falta.isEmpty()) {
        plat::showError(falta);
        return false;
    }
    if (!plat::confirmYesNo(QStringLiteral("Tem certeza que deseja descalcular a folha?"))) return false;
    // Nothing deleted is not a success: the code or the period named no calculated row.
    int n = 0;
    try {
        n = Apaga();
    } catch (const plat::DbError& e) {
        // The employee being calculated elsewhere, or the server out of reach: nothing undone.
        plat::showError(e.text());
        return false;
    }
    if (n == 0) {
        plat::showWarning(QString::fromUtf8("Nenhuma linha calculada encontrada para este funcionário, período e tipo "
                                            "de folha: nada foi descalculado!"));
        return false;
    }
    plat::showInformation(QString::fromUtf8("Ok, procedimento concluído!"));
    return true;
}
