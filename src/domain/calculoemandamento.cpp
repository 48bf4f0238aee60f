/*
 * The constructor takes the lock and NaPasta tests it under one name, kMarca, shared by both.
 */
#include "domain/calculoemandamento.h"

namespace {
const QString kMarca = QStringLiteral("calculo");
}

CalculoEmAndamento::CalculoEmAndamento(const QString& baseDados) : m_marca(baseDados, kMarca) {}

bool CalculoEmAndamento::NaPasta(const QString& baseDados)
{
    return plat::FolderLock::heldAnywhere(baseDados, kMarca);
}
