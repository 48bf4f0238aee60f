#include "converter/estrutura.h"

#include "platform/encoding.h"
#include "schema/codigos.h"
#include "schema/tabelas.h"

#include <cmath>

namespace conv {

using plat::FieldDef;
using plat::FieldType;

namespace {

// The tables whose text fields hold the employee record's code lists.
bool tabelaComListas(const QString& tabela)
{
    return tabela.compare(QLatin1String("CADFUN"), Qt::CaseInsensitive) == 0
        || tabela.compare(QLatin1String("AFASTFUN"), Qt::CaseInsensitive) == 0;
}

bool temBrancoFinal(const schema::ListaCodigos& l)
{
    if (l.numerico) return false;
    for (const schema::ItemCodigo& i : l.itens)
        if (i.valor.toString().endsWith(u' ')) return true;
    return false;
}

QString restaura(const QString& valor, const FieldDef& f)
{
    const schema::ListaCodigos* l = schema::listaCodigos(f.name);
    if (!l) return valor;
    for (const schema::ItemCodigo& i : l->itens) {
        const QString codigo = i.valor.toString();
        if (codigo.size() == valor.size() + 1 && codigo.endsWith(u' ') && codigo.startsWith(valor)) return codigo;
    }
    return valor;
}

// A dBASE number: optional sign, digits with an optional point, optional exponent (F fields).
bool numeroValido(const QByteArray& t, bool* inteiro)
{
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == '-' || t[i] == '+')) ++i;
    int digitos = 0;
    bool ponto = false, expoente = false;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') { ++digitos; continue; }
        if (c == '.' && !ponto && !expoente) { ponto = true; continue; }
        if ((c == 'e' || c == 'E') && digitos && !expoente) {
            expoente = true;
            if (i + 1 < n && (t[i + 1] == '-' || t[i + 1] == '+')) ++i;
            if (i + 1 >= n) return false;
            continue;
        }
        return false;
    }
    *inteiro = !ponto && !expoente;
    return digitos > 0;
}

bool inteiro(FieldType t) { return t == FieldType::Short || t == FieldType::Long || t == FieldType::AutoInc; }

QVariant numero(const CampoDbf& c, const QByteArray& bruto, const FieldDef& alvo)
{
    const QByteArray t = bruto.trimmed();
    if (t.isEmpty()) return QVariant();
    bool semFracao = false;
    if (!numeroValido(t, &semFracao))
        throw Erro(QStringLiteral("valor numérico inválido '%1' no campo %2").arg(QString::fromLatin1(t), c.nome));
    if (inteiro(alvo.type)) {
        if (semFracao) return QVariant(t.toLongLong());
        const double d = t.toDouble();
        if (d != std::floor(d) || std::fabs(d) > 9.0e15)
            throw Erro(QStringLiteral("'%1' não é um número inteiro (campo %2)").arg(QString::fromLatin1(t), c.nome));
        return QVariant(qint64(d));
    }
    if (alvo.type == FieldType::Alpha) return QString::fromLatin1(t);
    return QVariant(t.toDouble());
}

QVariant data(const CampoDbf& c, const QByteArray& bruto, const FieldDef& alvo)
{
    const QByteArray t = bruto.trimmed();
    if (t.isEmpty() || t.count('0') == t.size()) return QVariant();
    const QDate d = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
    if (t.size() != 8 || !d.isValid())
        throw Erro(QStringLiteral("data inválida '%1' no campo %2").arg(QString::fromLatin1(t), c.nome));
    if (alvo.type == FieldType::Alpha) return d.toString(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QVariant logico(const CampoDbf& c, const QByteArray& bruto, const FieldDef& alvo)
{
    const char v = bruto.isEmpty() ? ' ' : bruto[0];
    bool b;
    if (v == 'T' || v == 't' || v == 'Y' || v == 'y' || v == 'S' || v == 's') b = true;
    else if (v == 'F' || v == 'f' || v == 'N' || v == 'n') b = false;
    else if (v == ' ' || v == '?' || v == '\0') return QVariant();
    else throw Erro(QStringLiteral("valor lógico inválido '%1' no campo %2").arg(QString::fromLatin1(&v, 1), c.nome));
    if (alvo.type == FieldType::Alpha) return b ? QStringLiteral("T") : QStringLiteral("F");
    if (inteiro(alvo.type) || alvo.type == FieldType::Number) return QVariant(qint64(b));
    return b;
}

} // namespace

FieldDef campoGenerico(const CampoDbf& c)
{
    FieldDef f;
    f.name = c.nome;
    switch (c.tipo) {
    case 'C': f.type = FieldType::Alpha; f.size = c.largura; break;
    case 'N': f.type = c.decimais == 0 && c.largura <= 4 ? FieldType::Short : FieldType::Number; break;
    case 'F': f.type = FieldType::Number; break;
    case 'D': f.type = FieldType::Date; break;
    case 'L': f.type = FieldType::Logical; break;
    }
    return f;
}

Estrutura estruturaAlvo(const QString& nomeTabela, const std::vector<CampoDbf>& campos)
{
    Estrutura e;
    e.catalogo = schema::findTable(nomeTabela, schema::Pasta::Empresa);
    if (e.catalogo) {
        e.alvo.name = e.catalogo->name;
        e.alvo.fields = e.catalogo->fields;
    } else {
        e.alvo.name = nomeTabela;
    }
    for (const FieldDef& f : e.alvo.fields) {
        int o = -1;
        for (size_t i = 0; i < campos.size() && o < 0; ++i)
            if (campos[i].nome.compare(f.name, Qt::CaseInsensitive) == 0) o = int(i);
        e.origem.push_back(o);
    }
    for (size_t i = 0; i < campos.size(); ++i) {
        if (schema::findField(e.alvo, campos[i].nome)) continue;
        e.alvo.fields.push_back(campoGenerico(campos[i]));
        e.origem.push_back(int(i));
    }
    const bool listas = tabelaComListas(e.alvo.name);
    for (const FieldDef& f : e.alvo.fields) {
        const schema::ListaCodigos* l = listas && f.type == FieldType::Alpha ? schema::listaCodigos(f.name) : nullptr;
        e.restauraCodigo.push_back(l && temBrancoFinal(*l));
    }
    return e;
}

ConversorRegistro::ConversorRegistro(const Estrutura& e, const ArquivoDbf& arquivo, int paginaCodigo)
    : m_e(e), m_arquivo(arquivo), m_pagina(paginaCodigo)
{
}

std::vector<QVariant> ConversorRegistro::converte(const char* registro, QStringList* cortes) const
{
    std::vector<QVariant> out(m_e.alvo.fields.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const int o = m_e.origem[i];
        if (o < 0) continue;
        const CampoDbf& c = m_arquivo.campos()[size_t(o)];
        const FieldDef& alvo = m_e.alvo.fields[i];
        QByteArray bruto = m_arquivo.bruto(registro, o);
        switch (c.tipo) {
        case 'C': {
            int fim = int(bruto.size());
            while (fim > 0 && (bruto[fim - 1] == ' ' || bruto[fim - 1] == '\0')) --fim;
            if (fim == 0) break;
            QString t = plat::fromCodePage(bruto.left(fim), m_pagina);
            if (alvo.type == FieldType::Alpha) {
                if (m_e.restauraCodigo[i]) t = restaura(t, alvo);
                if (t.size() > alvo.size) {
                    t.truncate(alvo.size);
                    if (cortes) *cortes << alvo.name;
                }
            }
            out[i] = t;
            break;
        }
        case 'N':
        case 'F': out[i] = numero(c, bruto, alvo); break;
        case 'D': out[i] = data(c, bruto, alvo); break;
        case 'L': out[i] = logico(c, bruto, alvo); break;
        }
    }
    return out;
}

} // namespace conv
