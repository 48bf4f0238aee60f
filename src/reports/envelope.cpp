#include "envelope.h"

#include "cadastros.h"
#include "formatos.h"
#include "schema/codigos.h"
#include "schema/papeis.h"
#include "shell/funcoes.h"
#include "platform/messages.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace {
using plat::FieldType;

plat::FieldDef tipo(const char* nome, FieldType t, int tam = 0)
{
    plat::FieldDef f;
    f.name = QString::fromLatin1(nome);
    f.type = t;
    f.size = tam;
    return f;
}
plat::FieldDef alfa(const char* nome, int tam) { return tipo(nome, FieldType::Alpha, tam); }

const QString kOrdem = QStringLiteral("Ordem");

// Name order that a clerk expects: accents and letter case do not move a name.
QString chaveNome(const QString& nome)
{
    QString out;
    for (QChar c : nome.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    return out.toUpper();
}

QString chaveOrdem(const QString& ordem, plat::Table& cadfun)
{
    const QString o = ordem.trimmed();
    if (o.compare(QStringLiteral("Nome"), Qt::CaseInsensitive) == 0)
        return chaveNome(cadfun.fieldByName(QStringLiteral("NOME")).asString()).left(60);
    if (o.compare(QStringLiteral("Cartão"), Qt::CaseInsensitive) == 0) {
        // Whole card numbers, zero-filled so that texts sort as numbers.
        const Moeda cartao = MoedaCampo(cadfun.fieldByName(QStringLiteral("CART_PONT")));
        return QString::number(std::max<int64_t>(0, cartao.parteInteira())).rightJustified(19, QLatin1Char('0'));
    }
    return QString();
}

// The item code of a fixed role; empty when the role is missing.
QString itemDoPapel(plat::Table& fixaocor, const QString& papel)
{
    if (!fixaocor.findKey({{QStringLiteral("FCODIGO"), papel}})) return QString();
    return fixaocor.fieldByName(QStringLiteral("FHISTORICO")).asString();
}

bool mesmoItem(const QString& hcodigo, const QString& item) { return !item.isEmpty() && hcodigo == item; }

void gravaMoeda(plat::Table& t, const char* campo, Moeda valor)
{
    GravaMoedaCampo(t.fieldByName(QString::fromLatin1(campo)), valor);
}

std::optional<Moeda> moedaOuNada(const plat::Field& f)
{
    if (f.isNull()) return std::nullopt;
    return MoedaCampo(f);
}
} // namespace

plat::TableDef DefinicaoTmp0001()
{
    plat::TableDef t;
    t.name = QStringLiteral("Tmp0001");
    t.fields = {alfa("Func_Cod", 20),        tipo("Func_Copia", FieldType::Long), alfa("Func_Nome", 60),
                alfa("Func_Email", 60),      alfa("Func_Telefone", 20),           tipo("Func_DtAdmissao", FieldType::Date),
                alfa("Func_Cargo", 20),      alfa("Filial_Nome", 60),             alfa("Filial_Fantasia", 20),
                alfa("Filial_Cnpj", 20),     alfa("Filial_Telefone", 20),         tipo("Vlr_Salario", FieldType::Number),
                tipo("Vlr_BaseINSS", FieldType::Number),         tipo("Vlr_BaseIRRF", FieldType::Number),
                tipo("Vlr_FGTS", FieldType::Number),             tipo("Vlr_TotalVencimentos", FieldType::Number),
                tipo("Vlr_TotalDescontos", FieldType::Number),   tipo("Vlr_Liquido", FieldType::Number),
                alfa("FolhaMensalDescricao", 30), alfa("Msg1", 200), alfa("Msg2", 200), alfa("Msg3", 200),
                // The print order chosen on the form.
                alfa("Func_Ordem", 60)};
    t.primaryKey = {QStringLiteral("Func_Cod"), QStringLiteral("Func_Copia")};
    t.indexes = {{kOrdem, {QStringLiteral("Func_Ordem"), QStringLiteral("Func_Cod"), QStringLiteral("Func_Copia")}}};
    return t;
}

plat::TableDef DefinicaoTmp0002()
{
    plat::TableDef t;
    t.name = QStringLiteral("Tmp0002");
    t.fields = {alfa("Func_Cod", 20),      alfa("CodHistorico", 10), alfa("DescHistorico", 60), alfa("Qtd", 20),
                tipo("VlrVencimentos", FieldType::Number), tipo("VlrDescontos", FieldType::Number)};
    t.primaryKey = {QStringLiteral("Func_Cod"), QStringLiteral("CodHistorico")};
    return t;
}

QString CodigoDaFaixa(const QString& caixa) { return schema::CompletaCodigo(schema::TipoCodigo::Funcionario, caixa); }

QString TextoQuantidade(const plat::Field& refer)
{
    return refer.isNull() ? QString() : FormataN(MoedaCampo(refer), 0);
}

GeradorEnvelope::GeradorEnvelope(const QString& baseDados) : m_base(baseDados)
{
    tbTmp0001.defs() = DefinicaoTmp0001();
    tbTmp0002.defs() = DefinicaoTmp0002();
}

void GeradorEnvelope::criaTabelas()
{
    CriaTabelaTemporaria(QStringLiteral("Tmp0001.db"), tbTmp0001);
    CriaTabelaTemporaria(QStringLiteral("Tmp0002.db"), tbTmp0002);
    tbTmp0001.open();
    tbTmp0002.open();
}

bool GeradorEnvelope::gera(const PedidoEnvelope& pedido)
{
    namespace papel = schema::papel;
    // The work tables are rebuilt at every run: a posted row need not wait for the disk.
    struct Duracao {
        plat::Durability antes = plat::durability();
        Duracao() { plat::setDurability(plat::Durability::CrashSafe); }
        ~Duracao() { plat::setDurability(antes); }
    } duracao;
    plat::Table filial(m_base, QStringLiteral("FILIAL.db"));
    filial.open();
    filial.first();
    const QDate dataFolha = DataFolhaDaFilial(filial);
    if (!dataFolha.isValid()) {
        plat::showError(MsgFilialSemDataFolha());
        return false;
    }
    criaTabelas();

    plat::Table cadfun(m_base, QStringLiteral("CADFUN.db"));
    plat::Table fixaocor(m_base, QStringLiteral("FIXAOCOR.db"));
    plat::Table ocorrenc(m_base, QStringLiteral("OCORRENC.db"));
    plat::Table liquidos(m_base, QStringLiteral("OCORRENC.db"));
    plat::Table histfp(m_base, QStringLiteral("HISTFP.db"));
    plat::Table cargos(m_base, QStringLiteral("CARGOS.db"));
    for (plat::Table* t : {&cadfun, &fixaocor, &ocorrenc, &liquidos, &histfp, &cargos}) t->open();
    ocorrenc.setIndexName(QStringLiteral("id_ocor_func"));
    // The advance's net-pay lookup has its own cursor, so the walk's index never switches.
    liquidos.setIndexName(QStringLiteral("id_ocor_func2"));

    const QString anoMes = AnoMesData(dataFolha);
    const QString ano = anoMes.left(4), mes = anoMes.mid(4, 2);
    const QString tipoFolha = filial.fieldByName(QStringLiteral("TIPO_FOL")).asString();
    const Moeda teto = MoedaCampo(filial.fieldByName(QStringLiteral("TETO_INSS")));
    const QString filialNome = filial.fieldByName(QStringLiteral("NOME")).asString();
    const QString filialFone = filial.fieldByName(QStringLiteral("FIL_FONE")).asString();
    const QString filialCnpj = FormataCpfCnpj(filial.fieldByName(QStringLiteral("CGC")).asString());
    const QString periodo = QStringLiteral("Folha mensal ") + mes + QLatin1Char('/') + ano;

    const QString itemVenc = itemDoPapel(fixaocor, papel::TotalProventos);
    const QString itemDesc = itemDoPapel(fixaocor, papel::TotalDescontos);
    const QString itemLiq = itemDoPapel(fixaocor, papel::Liquido);
    const QString itemIrrf = itemDoPapel(fixaocor, papel::BaseIrrf);
    const QString itemBaseFgts = itemDoPapel(fixaocor, papel::BaseFgts);
    const QString itemFgts = itemDoPapel(fixaocor, papel::Fgts);
    const QString itemInss = itemDoPapel(fixaocor, tipoFolha == QLatin1String("D") ? papel::BaseInss13 : papel::BaseInss);

    const schema::FaixaCodigos faixa(schema::TipoCodigo::Funcionario, pedido.codInicial, pedido.codFinal);
    QSet<QString> semCatalogo;

    for (cadfun.first(); !cadfun.eof(); cadfun.next()) {
        Moeda venc, desc, liq, baseInss, baseIrrf, fgts;
        const QString codfun = cadfun.fieldByName(QStringLiteral("CODFUN")).asString();
        if (!faixa.contem(codfun)) continue;
        if (cadfun.fieldByName(QStringLiteral("CONDICAO")).asInteger() == 0) continue;
        if (tipoFolha == QLatin1String("A")) {
            const bool achou = !itemLiq.isEmpty() &&
                liquidos.findKey({{QStringLiteral("CODFUN"), codfun}, {QStringLiteral("TIPOFOLHA"), QStringLiteral("A")},
                                  {QStringLiteral("HCODIGO"), itemLiq}, {QStringLiteral("OCORRANO"), ano},
                                  {QStringLiteral("OCORRMES"), mes}});
            if (!achou || MoedaCampo(liquidos.fieldByName(QStringLiteral("VALOR"))).zero()) continue;
        }

        ocorrenc.findNearest({{QStringLiteral("OCORRANO"), ano}, {QStringLiteral("OCORRMES"), mes},
                              {QStringLiteral("TIPOFOLHA"), tipoFolha}, {QStringLiteral("CODFUN"), codfun}});
        for (; !ocorrenc.eof(); ocorrenc.next()) {
            if (ocorrenc.fieldByName(QStringLiteral("OCORRANO")).asString() != ano ||
                ocorrenc.fieldByName(QStringLiteral("OCORRMES")).asString() != mes ||
                ocorrenc.fieldByName(QStringLiteral("TIPOFOLHA")).asString() != tipoFolha ||
                ocorrenc.fieldByName(QStringLiteral("CODFUN")).asString() != codfun)
                break;
            const QString hcodigo = ocorrenc.fieldByName(QStringLiteral("HCODIGO")).asString();
            const Moeda valor = MoedaCampo(ocorrenc.fieldByName(QStringLiteral("VALOR")));
            if (mesmoItem(hcodigo, itemVenc)) venc = valor;
            else if (mesmoItem(hcodigo, itemDesc)) desc = valor;
            else if (mesmoItem(hcodigo, itemLiq)) liq = valor;
            else if (mesmoItem(hcodigo, itemInss)) baseInss = (teto > Moeda() && valor > teto) ? teto : valor;
            else if (mesmoItem(hcodigo, itemIrrf)) baseIrrf = valor;
            else if (mesmoItem(hcodigo, itemBaseFgts)) continue;
            else if (mesmoItem(hcodigo, itemFgts)) fgts = valor;
            else {
                if (!histfp.findKey({{QStringLiteral("HCODIGO"), hcodigo}})) {
                    if (!semCatalogo.contains(hcodigo)) {
                        semCatalogo.insert(hcodigo);
                        plat::msgBox(plat::MsgKind::Plain, QStringLiteral("Histórico não cadastrado: ") + hcodigo);
                    }
                    continue;
                }
                const qint64 prodesc = histfp.fieldByName(QStringLiteral("HPRODESC")).asInteger();
                if (prodesc > 1) continue;
                tbTmp0002.append();
                tbTmp0002.fieldByName(QStringLiteral("Func_Cod")).setAsString(codfun);
                tbTmp0002.fieldByName(QStringLiteral("CodHistorico")).setAsString(hcodigo);
                tbTmp0002.fieldByName(QStringLiteral("DescHistorico"))
                    .setAsString(histfp.fieldByName(QStringLiteral("HNOME")).asString());
                tbTmp0002.fieldByName(QStringLiteral("Qtd")).setAsString(TextoQuantidade(ocorrenc.fieldByName(QStringLiteral("REFER"))));
                gravaMoeda(tbTmp0002, prodesc == 1 ? "VlrVencimentos" : "VlrDescontos", valor);
                tbTmp0002.post();
            }
        }

        QString cargo;
        // CARGO 0 (or empty) is no position, even where a "000" row exists.
        const QString codCargo = schema::codigoDoCampoS(cadfun.fieldByName(QStringLiteral("CARGO")).value());
        bool temCargo = !codCargo.isEmpty() && cargos.findKey({{QStringLiteral("COD_CARGOS"), codCargo}});
        if (temCargo) cargo = cargos.fieldByName(QStringLiteral("NOME_CARGO")).asString().left(20);

        const QString ordem = chaveOrdem(pedido.ordem, cadfun);
        for (int copia = 1; copia <= 2; ++copia) {
            plat::Table& t = tbTmp0001;
            t.append();
            t.fieldByName(QStringLiteral("Func_Cod")).setAsString(codfun);
            t.fieldByName(QStringLiteral("Func_Copia")).setAsInteger(copia);
            t.fieldByName(QStringLiteral("Func_Nome")).setAsString(cadfun.fieldByName(QStringLiteral("NOME")).asString());
            t.fieldByName(QStringLiteral("Func_Email")).setAsString(QString());
            t.fieldByName(QStringLiteral("Func_Telefone")).setAsString(cadfun.fieldByName(QStringLiteral("FONE")).asString());
            const plat::Field admissao = cadfun.fieldByName(QStringLiteral("DT_ADMIS"));
            if (!admissao.isNull()) t.fieldByName(QStringLiteral("Func_DtAdmissao")).setAsDate(admissao.asDate());
            if (temCargo) t.fieldByName(QStringLiteral("Func_Cargo")).setAsString(cargo);
            t.fieldByName(QStringLiteral("Filial_Nome")).setAsString(filialNome);
            t.fieldByName(QStringLiteral("Filial_Fantasia")).setAsString(QString());
            t.fieldByName(QStringLiteral("Filial_Cnpj")).setAsString(filialCnpj);
            t.fieldByName(QStringLiteral("Filial_Telefone")).setAsString(filialFone);
            gravaMoeda(t, "Vlr_Salario", MoedaCampo(cadfun.fieldByName(QStringLiteral("VLR_SALAR"))));
            gravaMoeda(t, "Vlr_BaseINSS", baseInss);
            gravaMoeda(t, "Vlr_BaseIRRF", baseIrrf);
            gravaMoeda(t, "Vlr_FGTS", fgts);
            gravaMoeda(t, "Vlr_TotalVencimentos", venc);
            gravaMoeda(t, "Vlr_TotalDescontos", desc);
            gravaMoeda(t, "Vlr_Liquido", liq);
            t.fieldByName(QStringLiteral("FolhaMensalDescricao")).setAsString(periodo);
            t.fieldByName(QStringLiteral("Msg1")).setAsString(pedido.mensagens[0]);
            t.fieldByName(QStringLiteral("Msg2")).setAsString(pedido.mensagens[1]);
            t.fieldByName(QStringLiteral("Msg3")).setAsString(pedido.mensagens[2]);
            t.fieldByName(QStringLiteral("Func_Ordem")).setAsString(ordem);
            t.post();
        }
    }
    return true;
}

std::vector<CopiaEnvelope> GeradorEnvelope::copias()
{
    std::map<QString, std::vector<LinhaEnvelope>> linhas;
    tbTmp0002.setIndexName(QString());
    for (tbTmp0002.first(); !tbTmp0002.eof(); tbTmp0002.next()) {
        auto f = [&](const char* n) { return tbTmp0002.fieldByName(QString::fromLatin1(n)); };
        linhas[f("Func_Cod").asString()].push_back({f("CodHistorico").asString(), f("DescHistorico").asString(),
                                                    f("Qtd").asString(), moedaOuNada(f("VlrVencimentos")),
                                                    moedaOuNada(f("VlrDescontos"))});
    }
    std::vector<CopiaEnvelope> out;
    plat::Table& t = tbTmp0001;
    t.setIndexName(kOrdem);
    for (t.first(); !t.eof(); t.next()) {
        auto f = [&](const char* n) { return t.fieldByName(QString::fromLatin1(n)); };
        CopiaEnvelope c;
        c.funcCod = f("Func_Cod").asString();
        c.copia = static_cast<int>(f("Func_Copia").asInteger());
        c.nome = f("Func_Nome").asString();
        if (!f("Func_DtAdmissao").isNull()) c.admissao = f("Func_DtAdmissao").asDate();
        c.cargo = f("Func_Cargo").asString();
        c.filialNome = f("Filial_Nome").asString();
        c.filialFantasia = f("Filial_Fantasia").asString();
        c.filialCnpj = f("Filial_Cnpj").asString();
        c.periodo = f("FolhaMensalDescricao").asString();
        c.salario = MoedaCampo(f("Vlr_Salario"));
        c.baseInss = MoedaCampo(f("Vlr_BaseINSS"));
        c.baseIrrf = MoedaCampo(f("Vlr_BaseIRRF"));
        c.fgts = MoedaCampo(f("Vlr_FGTS"));
        c.totalVencimentos = MoedaCampo(f("Vlr_TotalVencimentos"));
        c.totalDescontos = MoedaCampo(f("Vlr_TotalDescontos"));
        c.liquido = MoedaCampo(f("Vlr_Liquido"));
        c.mensagens[0] = f("Msg1").asString();
        c.mensagens[1] = f("Msg2").asString();
        c.mensagens[2] = f("Msg3").asString();
        if (auto it = linhas.find(c.funcCod); it != linhas.end()) c.linhas = it->second;
        out.push_back(std::move(c));
    }
    return out;
}
