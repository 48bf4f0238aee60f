/*
 * Compares a test's output byte for byte with a stored file, or stores it when the environment
 * asks for that, in which case nothing is checked.
 */
#include "golden.h"

#include "testprefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

void ComparaGolden(const QString& caminho, const QByteArray& feito)
{
    const QString arquivo = QStringLiteral(PAYMORA_GOLDEN_DIR "/") + caminho;
    // Only "1" rewrites: "0" or an empty value left in a shell compares as usual.
    if (qgetenv("PAYMORA_GRAVA_GOLDEN") == "1") {
        writeHostFile(arquivo, feito);
        return;
    }
    QFile f(arquivo);
    // A missing golden ends only this function, since ASSERT_TRUE returns from it; the calling
    // test goes on.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden " << caminho.toStdString();
    const QByteArray esperado = f.readAll();
    if (esperado != feito) {
        const QString feitoEm = QStringLiteral(PAYMORA_BIN_DIR "/golden-diff/") + caminho;
        writeHostFile(feitoEm, feito);
        ADD_FAILURE() << "output differs from golden " << caminho.toStdString() << " (made: " << feitoEm.toStdString() << ")";
    }
}
