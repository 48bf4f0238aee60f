#pragma once
// Text outputs pinned by their bytes in tests/golden.
#include <QByteArray>
#include <QString>

// Compares with tests/golden/<caminho> (e.g. "reports/folha_geral.txt"); PAYMORA_GRAVA_GOLDEN=1
// writes it instead. On a difference the bytes made go to <build>/golden-diff/<caminho>.
void ComparaGolden(const QString& caminho, const QByteArray& feito);
