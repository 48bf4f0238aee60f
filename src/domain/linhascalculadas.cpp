/*
 * Deletes the calculated event rows of one employee's payroll and the records kept about them.
 * Rows live in OCORRENC with a flag, records in CALCOCOR under the same year, month, payroll type,
 * employee and event code. GuardaRecalculo keeps four prepared deletes for repeated use;
 * ApagaLinhasCalculadas is the one-off undo, run under a TravaCalculo that holds the employee's
 * register record in edit. Both build on kFiltro and vincula, so the parameter names of those two
 * must match.
 */
#include "domain/linhascalculadas.h"

#include "domain/codigofuncionario.h"
#include "domain/textos.h"
#include "platform/clock.h"
#include "data/db.h"

#include <QDateTime>
#include <optional>
#include "schema/codigos.h"

namespace calculadas {
namespace {

plat::FieldDef texto(const char* nome, int tamanho)
{
    plat::FieldDef f;
    f.name = QString::fromLatin1(nome);
    f.type = plat::FieldType::Alpha;
    f.size = tamanho;
    return f;
}

Chave completa(const Chave& c)
{
    // The chooser and the undo may pass "3" for month "03".
    return {CompletaEsquerda(c.ano.trimmed(), 4, QLatin1Char('0')), schema::CompletaCodigo(schema::TipoCodigo::Mes, c.mes),
            c.tipo, schema::CompletaCodigo(schema::TipoCodigo::Funcionario, c.codfun)};
}

void vincula(plat::Query& q, const Chave& c)
{
    q.setParam(QStringLiteral("a"), c.ano);
    q.setParam(QStringLiteral("m"), c.mes);
    q.setParam(QStringLiteral("t"), c.tipo);
    q.setParam(QStringLiteral("c"), c.codfun);
}

const char* kFiltro = " OCORRANO = :a AND OCORRMES = :m AND TIPOFOLHA = :t AND CODFUN = :c";

QString apagaRegistrosSql() { return QStringLiteral("DELETE FROM \"CALCOCOR.db\" WHERE") + QLatin1String(kFiltro); }
QString apagaRegistroSql() { return apagaRegistrosSql() + QStringLiteral(" AND HCODIGO = :h"); }

int apagaRegistros(const QString& baseDados, const Chave& c)
{
    plat::Query q(baseDados);
    q.setSql(apagaRegistrosSql());
    vincula(q, c);
    return q.execSQL();
}

bool existe(const QString& baseDados)
{
    return plat::Database(baseDados).tableExists(NomeTabela);
}

} // namespace

const plat::TableDef& tabelaLinhasCalculadas()
{
    static const plat::TableDef t = [] {
        plat::TableDef d;
        d.name = NomeTabela;
        d.fields = {texto("OCORRANO", 4), texto("OCORRMES", 2), texto("TIPOFOLHA", 1), texto("CODFUN", 6),
                    texto("HCODIGO", 3)};
        // The key spans all five fields, so an event code has at most one record per employee and
        // payroll.
        d.primaryKey = {QStringLiteral("OCORRANO"), QStringLiteral("OCORRMES"), QStringLiteral("TIPOFOLHA"),
                        QStringLiteral("CODFUN"), QStringLiteral("HCODIGO")};
        return d;
    }();
    return t;
}

void GaranteTabela(const QString& baseDados)
{
    plat::Database db(baseDados);
    if (db.tableExists(NomeTabela)) return;
    try {
        db.createTable(tabelaLinhasCalculadas());
    } catch (const plat::DbError&) {
        // Another workstation may have created it at the same moment.
        if (!db.tableExists(NomeTabela)) throw;
    }
}

GuardaRecalculo::GuardaRecalculo(const QString& baseDados)
    : m_linhas(std::make_unique<plat::Query>(baseDados)), m_registros(std::make_unique<plat::Query>(baseDados)),
      m_linha(std::make_unique<plat::Query>(baseDados)), m_registro(std::make_unique<plat::Query>(baseDados))
{
    // A row goes only when it carries the calculated flag and CALCOCOR has a record of its code; a
    // flagged row without a record stays.
    m_linhas->setSql(QStringLiteral("DELETE FROM \"OCORRENC.db\" WHERE") + QLatin1String(kFiltro) +
                     QStringLiteral(" AND FLAG = :f AND EXISTS (SELECT 1 FROM \"CALCOCOR.db\" g WHERE g.OCORRANO = :a"
                                    " AND g.OCORRMES = :m AND g.TIPOFOLHA = :t AND g.CODFUN = :c"
                                    " AND g.HCODIGO = \"OCORRENC.db\".HCODIGO)"));
    // The flag is bound once here, since vincula never touches :f; later calls rebind only the key
    // and, for single rows, :h.
    m_linhas->setParam(QStringLiteral("f"), schema::FlagCalculado);
    m_registros->setSql(apagaRegistrosSql());
    m_linha->setSql(QStringLiteral("DELETE FROM \"OCORRENC.db\" WHERE") + QLatin1String(kFiltro) +
                    QStringLiteral(" AND HCODIGO = :h AND FLAG = :f"));
    m_linha->setParam(QStringLiteral("f"), schema::FlagCalculado);
    m_registro->setSql(apagaRegistroSql());
    for (plat::Query* q : {m_linhas.get(), m_registros.get(), m_linha.get(), m_registro.get()})
        q->prepare();
}

GuardaRecalculo::~GuardaRecalculo() = default;

// Rows go before records, the reverse of ApagaLinhasCalculadas: the row delete finds its rows
// through the records, so removing those first would leave it nothing to match. Returns the count
// of rows, not of records.
int GuardaRecalculo::apaga(const Chave& chave)
{
    vincula(*m_linhas, chave);
    const int n = m_linhas->execSQL();
    vincula(*m_registros, chave);
    m_registros->execSQL();
    return n;
}

// Deletes the event row alone; its record stays until apagaRegistro or apaga, and a row without
// the calculated flag is untouched.
void GuardaRecalculo::apagaLinha(const Chave& chave, const QString& hcodigo)
{
    vincula(*m_linha, chave);
    m_linha->setParam(QStringLiteral("h"), hcodigo);
    m_linha->execSQL();
}

void GuardaRecalculo::apagaRegistro(const Chave& chave, const QString& hcodigo)
{
    vincula(*m_registro, chave);
    m_registro->setParam(QStringLiteral("h"), hcodigo);
    m_registro->execSQL();
}

// Locks by opening an edit that is never posted: the destructor cancels it. An employee not in the
// register leaves m_codfun empty and no table open, which is not an error.
TravaCalculo::TravaCalculo(const QString& baseDados, const QString& codfun)
    : m_codfun(codfun::Gravado(baseDados, codfun))
{
    if (m_codfun.isEmpty()) return;
    m_cadfun = std::make_unique<plat::Table>(baseDados, QStringLiteral("CADFUN.db"));
    m_cadfun->open();
    const QDateTime inicio = plat::clock().now();
    for (;;) {
        // Looked up again on each attempt, because she may be removed while this waits.
        if (!m_cadfun->findKey({{QStringLiteral("CODFUN"), m_codfun}})) {
            m_codfun.clear();
            m_cadfun.reset();
            return;
        }
        try {
            // With her events key, as an edit of one of her events holds it.
            m_cadfun->lockEventsWithNextEdit(m_codfun, false);
            m_cadfun->edit();
            return;
        } catch (const plat::LockConflict& e) {
            // A calculation's group ends within moments: wait for it as a write waits.
            if (inicio.msecsTo(plat::clock().now()) >= plat::busyTimeout()) {
                // Who holds her, as the record's own lock box says it ("...: em uso por ...").
                const qsizetype quem = e.text().indexOf(QStringLiteral("): "));
                // Keeps what follows "): ", three characters long: "...): em uso por X" becomes "
                // (em uso por X)".
                const QString estacao = quem < 0 ? QString() : QStringLiteral(" (") + e.text().mid(quem + 3) + u')';
                throw FuncionarioEmCalculo(QString::fromUtf8("O funcionário %1 está sendo calculado (ou tem o cadastro em edição) "
                                                             "em outra estação%2: nada foi alterado. Tente de novo em instantes.")
                                               .arg(m_codfun, estacao));
            }
            plat::pause(20);
        }
    }
}

TravaCalculo::~TravaCalculo()
{
    if (!m_cadfun) return;
    try {
        m_cadfun->cancel();
    } catch (const plat::DbError&) {
        // A lost connection took the lock with it.
    }
}

int ApagaLinhasCalculadas(const QString& baseDados, const Chave& chave, const TravaCalculo* trava)
{
    Chave c = completa(chave);
    // An employee stored under a shorter code (a converted company) has her rows under it.
    std::optional<TravaCalculo> propria;
    // Without a caller's lock one is taken here; propria lives to the end of the function, so it
    // covers both deletes.
    if (!trava) trava = &propria.emplace(baseDados, chave.codfun);
    // For a stored "7" completa gives "000007", which would match none of her rows. When she is
    // not in the register the filled code stands, so leftover rows can still be removed.
    if (!trava->codfun().isEmpty()) c.codfun = trava->codfun();
    // The records go first: a crash in between leaves "*" rows that a second undo removes,
    // never a record that would later take a caller's row.
    if (existe(baseDados)) apagaRegistros(baseDados, c);
    plat::Query q(baseDados);
    // No test against the records here, unlike GuardaRecalculo::apaga: every flagged row of the
    // key goes.
    q.setSql(QStringLiteral("DELETE FROM \"OCORRENC.db\" WHERE") + QLatin1String(kFiltro) + QStringLiteral(" AND FLAG = :f"));
    vincula(q, c);
    q.setParam(QStringLiteral("f"), schema::FlagCalculado);
    return q.execSQL();
}

// Drops the record and leaves the row, so a later GuardaRecalculo::apaga no longer removes it. The
// key is bound as given, without the filling of completa, so it must already be in its stored
// form.
void LiberaLinhaCalculada(const QString& baseDados, const Chave& chave, const QString& hcodigo)
{
    if (!existe(baseDados)) return;
    plat::Query q(baseDados);
    q.setSql(apagaRegistroSql());
    vincula(q, chave);
    q.setParam(QStringLiteral("h"), hcodigo);
    q.execSQL();
}

} // namespace calculadas
