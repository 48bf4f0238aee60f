#pragma once
// An in-memory calculation for the generated-item blocks: fixed roles, a small item
// catalogue, the employee's event rows by period and type, and the writes and message boxes in
// the order they happened.
#include "calculation/itensfolha.h"

#include <QString>
#include <map>
#include <tuple>
#include <vector>

namespace teste {

struct ItemMemoria {
    int kind = 2;          // 1 earning, 0 deduction, 2 base
    Moeda perc;
    int inss = 0, irrf = 0, fgts = 0;
};

struct Escrita {
    QString item;
    Moeda valor, refer;
    friend bool operator==(const Escrita&, const Escrita&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Escrita& e)
{
    return os << e.item.toStdString() << " " << e.valor.texto(4).toStdString() << " ("
              << e.refer.texto(4).toStdString() << ")";
}

class ContextoMemoria : public calc::ContextoItens {
public:
    std::map<QString, QString> papeis;              // FCODIGO -> FHISTORICO
    std::map<QString, ItemMemoria> catalogo;        // HCODIGO -> item
    std::map<std::tuple<QString, QString, QString>, Moeda> linhas;  // (anoMes, tipo, item)
    std::map<QString, Moeda> tarifas;
    std::vector<QDate> dependentes;
    QString anoMes = QStringLiteral("202503"), tipo = QStringLiteral("F");
    calc::Acumuladores acc;
    std::vector<Escrita> escritas;
    QStringList mensagens;

    // Maps a role to an item of its own code (role 012 -> item "012") of the given kind.
    void papel(const QString& p, int kind, Moeda perc = Moeda(), int inss = 0, int irrf = 0, int fgts = 0)
    {
        papeis[p] = p;
        catalogo[p] = {kind, perc, inss, irrf, fgts};
    }

    std::optional<calc::ItemPapel> localizaPapel(const QString& p, calc::AvisoPapel aviso) override
    {
        const auto it = papeis.find(p);
        if (it == papeis.end()) return std::nullopt;
        if (it->second < QLatin1String("001")) mensagens << calc::MensagensPapelSemHistorico(p, aviso);
        const auto c = catalogo.find(it->second);
        return calc::ItemPapel{it->second, c == catalogo.end() ? Moeda() : c->second.perc};
    }
    std::optional<Moeda> percItem(const QString& item) override
    {
        const auto c = catalogo.find(item);
        if (c == catalogo.end()) return std::nullopt;
        return c->second.perc;
    }
    bool grava(const QString& item, Moeda valor, Moeda refer) override
    {
        escritas.push_back({item, valor, refer});
        linhas[{anoMes, tipo, item}] = valor;
        return true;
    }
    // The kind and the three base flags: enough for the blocks that read totals and bases.
    void acumula(const QString& item, Moeda v, Moeda) override
    {
        const auto c = catalogo.find(item);
        if (c == catalogo.end()) return;
        const ItemMemoria& i = c->second;
        if (i.kind == 2) return;
        const Moeda s = i.kind == 1 ? v : -v;
        if (i.inss == 1) acc.BaseInss += s;
        if (i.inss == 2) acc.BaseInss13 += s;
        if (i.inss == 3) acc.BaseInssFerias += s;
        if (i.irrf == 1) acc.BaseIrrf += s;
        if (i.irrf == 2) acc.BaseIrrf13 += s;
        if (i.irrf == 3) acc.BaseIrrfFerias += s;
        if (i.fgts > 0 && i.inss <= 2) acc.BaseFgts += s;
        if (i.fgts > 0 && i.inss == 3) acc.BaseFgtsFerias += s;
        (i.kind == 1 ? acc.TotalProventos : acc.TotalDescontos) += v;
        acc.Liquido = acc.TotalProventos - acc.TotalDescontos;
    }
    calc::Acumuladores& acumuladores() override { return acc; }
    std::optional<Moeda> valorLancado(const QString& am, const QString& t, const QString& item) override
    {
        const auto it = linhas.find({am, t, item});
        if (it == linhas.end()) return std::nullopt;
        return it->second;
    }
    std::optional<Moeda> tarifaLinha(const QString& codigo) override
    {
        const auto it = tarifas.find(codigo);
        if (it == tarifas.end()) return std::nullopt;
        return it->second;
    }
    std::vector<QDate> nascimentosDependentes() override { return dependentes; }
};

} // namespace teste
