/*
 * Keeps small tables in memory for lookup by key text and decides whether a key falls in a
 * report's range. Carrega copies the chosen fields of each row into three parallel lists (text,
 * integer, money), all in the order of m_campos; Busca then finds a row by key, and the row turns
 * a field name into a position through its owner. FaixaTexto builds its tests on ComparaChaves, so
 * a walk in index order can stop at the first key past the end.
 */
#include "cadastros.h"

#include "formatos.h"

#include "data/db.h"
#include "domain/folhafilial.h"

#include <algorithm>
#include <cstring>

QString ChaveCodigo3(qint64 codigo) { return FormataD(codigo, 3); }

QDate DataFolhaDaFilial(plat::DataSet& filial)
{
    if (!filial.active() || filial.isEmpty()) return QDate();
    const FolhaFilial f = FolhaDaFilial(filial);
    return RecusaFolhaFilial(f).isEmpty() ? f.data : QDate();
}

QString MsgFilialSemDataFolha() { return QStringLiteral("Filial sem data da folha"); }

QString CadastroEmMemoria::Linha::Texto(const QString& campo) const
{
    // The row finds its columns through the object that loaded it. That object must stay in place
    // while its rows are used, and a new Carrega replaces them. A field that was not loaded reads
    // as empty text here, and as zero in Inteiro and Valor.
    const int i = m_dono->indiceCampo(campo);
    return i < 0 ? QString() : m_texto[std::size_t(i)];
}

qint64 CadastroEmMemoria::Linha::Inteiro(const QString& campo) const
{
    const int i = m_dono->indiceCampo(campo);
    return i < 0 ? 0 : m_inteiro[std::size_t(i)];
}

Moeda CadastroEmMemoria::Linha::Valor(const QString& campo) const
{
    const int i = m_dono->indiceCampo(campo);
    return i < 0 ? Moeda() : m_valor[std::size_t(i)];
}

int CadastroEmMemoria::indiceCampo(const QString& campo) const
{
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos[i].compare(campo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void CadastroEmMemoria::Carrega(const QString& baseDados, const QString& tabela, const QString& campoChave,
                                const QStringList& campos)
{
    plat::Table t(baseDados, tabela);
    t.open();
    t.first();
    Carrega(t, campoChave, campos);
    t.close();
}

void CadastroEmMemoria::Carrega(plat::DataSet& ds, const QString& campoChave, const QStringList& campos)
{
    m_campos = campos;
    m_linhas.clear();
    m_porChave.clear();
    std::vector<plat::Field> fs;
    for (const QString& c : campos) fs.push_back(ds.fieldByName(c));
    const plat::Field chave = ds.fieldByName(campoChave);
    for (; !ds.eof(); ds.next()) {
        Linha l;
        l.m_dono = this;
        for (const plat::Field& f : fs) {
            l.m_texto.push_back(f.asString());
            const plat::FieldType tipo = f.type();
            const bool numero = tipo == plat::FieldType::Number;
            // Each field adds one entry to all three lists, so that one index serves them. The
            // integer stays 0 for other field types, and money is filled for Number fields only.
            const bool inteiro = tipo == plat::FieldType::Short || tipo == plat::FieldType::Long ||
                                 tipo == plat::FieldType::AutoInc;
            l.m_inteiro.push_back(inteiro ? f.asInteger() : 0);
            l.m_valor.push_back(numero ? MoedaCampo(f) : Moeda());
        }
        const QString k = chave.asString();
        // On a duplicate key the first row read wins; later ones are stored but Busca does not
        // return them.
        if (!m_porChave.contains(k)) m_porChave.insert(k, int(m_linhas.size()));
        m_linhas.push_back(std::move(l));
    }
}

const CadastroEmMemoria::Linha* CadastroEmMemoria::Busca(const QString& chave) const
{
    const auto it = m_porChave.constFind(chave);
    return it == m_porChave.constEnd() ? nullptr : &m_linhas[std::size_t(*it)];
}

int ComparaChaves(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    const int c = std::memcmp(x.constData(), y.constData(), std::size_t(std::min(x.size(), y.size())));
    if (c != 0) return c < 0 ? -1 : 1;
    // When one key begins the other, the shorter comes first: "ANA" before "ANA M".
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

bool FimDeNomeAberto(const QString& fim)
{
    // "zzz" and " Z " are open ends, "zza" is not. A blank end is not open either: it lies before
    // every non-empty key.
    const QString t = fim.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c != QLatin1Char('z') && c != QLatin1Char('Z')) return false;
    return true;
}

FaixaTexto::FaixaTexto(const QString& inicio, const QString& fim, bool nomes)
    : m_inicio(inicio), m_fim(fim), m_semFim(nomes && FimDeNomeAberto(fim))
{
}

bool FaixaTexto::passouDoFim(const QString& chave) const { return !m_semFim && ComparaChaves(chave, m_fim) > 0; }

bool FaixaTexto::contem(const QString& chave) const
{
    // Both ends belong to the range.
    return ComparaChaves(chave, m_inicio) >= 0 && !passouDoFim(chave);
}
