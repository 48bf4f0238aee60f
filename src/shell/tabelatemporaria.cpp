/*
 * Gives each running process its own folder of work tables, named after its process id, and
 * rebuilds a table there on request. Creating that folder is also the moment when the folders of
 * ended processes are swept.
 */
#include "shell/tabelatemporaria.h"

#include "shell/globais.h"
#include "data/db.h"
#include "platform/winpath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <unistd.h>

namespace {
// Work-table folders of processes that ended are left behind; remove them.
void limpaPastasTemporariasOrfas(const QString& hostTmpDb, qint64 meuPid)
{
    static const QRegularExpression re(QStringLiteral("^P(\\d+)$"));
    const QStringList dirs = QDir(hostTmpDb).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : dirs) {
        const auto m = re.match(d);
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        // An entry under /proc means the process still runs and may be using its tables, so P4321
        // goes only when /proc/4321 is absent.
        if (pid == meuPid || QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) continue;
        QDir(hostTmpDb + QLatin1Char('/') + d).removeRecursively();
    }
}
} // namespace

void CriaTabelaTemporaria(const QString& nomeTabela, plat::Table& tabela)
{
    // One folder per running process, so that two users of one installation keep
    // their own work tables.
    const qint64 pid = ::getpid();
    const QString base = plat::programDir() + QStringLiteral("TmpDb\\");
    const QString pasta = base + QStringLiteral("P%1\\").arg(pid);
    if (!plat::dirExists(pasta)) {
        plat::forceDirectories(pasta);
        limpaPastasTemporariasOrfas(plat::hostPath(base), pid);
    }
    G().DirTmpDb = pasta;
    tabela.close();
    tabela.setDatabaseName(pasta);
    tabela.setTableName(nomeTabela);
    plat::Database db(pasta);
    // A table left by an earlier call in this process is dropped so that its rows do not carry
    // over.
    if (db.tableExists(nomeTabela)) db.dropTable(nomeTabela);
    tabela.createTable();
}

void SalvaAlteracoes(plat::Table& tabela) { tabela.flush(); }
