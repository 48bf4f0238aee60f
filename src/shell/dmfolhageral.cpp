#include "dmfolhageral.h"

#include "globais.h"
#include "schema/tabelas.h"

#include <QCoreApplication>

namespace {
std::unique_ptr<TDmFolhaGeral> g_dm;

// Owned by the application object: freed when it ends, while the data layer still lives.
void liberaDm()
{
    G().DmFolhaGeral = nullptr;
    g_dm.reset();
}
}

TDmFolhaGeral::TDmFolhaGeral() : TFilial(QStringLiteral("Folha"), QStringLiteral("Filial.db"))
{
    if (const plat::TableDef* def = schema::findTable(QStringLiteral("FILIAL"), schema::Pasta::Empresa))
        for (const plat::FieldDef& f : def->fields) TFilial.declareField(f.name, f.type);
}

bool TDmFolhaGeral::PosicionaFilial(const QString& codigo)
{
    try {
        TFilial.close();
        TFilial.open();
        return TFilial.findKey({{QStringLiteral("CODIGO"), codigo}});
    } catch (const plat::DbError&) {
        return false;
    }
}

void InstalaDmFolhaGeral(std::unique_ptr<TDmFolhaGeral> dm)
{
    // The pointer of the login state changes first, so it never names a freed module.
    static const bool registrado = [] {
        if (QCoreApplication::instance()) qAddPostRoutine(liberaDm);
        return true;
    }();
    (void)registrado;
    G().DmFolhaGeral = dm.get();
    g_dm = std::move(dm);
}
