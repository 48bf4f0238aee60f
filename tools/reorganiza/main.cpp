// Moves the tables of a server folder made by an older version to the layout that tables made
// now get on the server (see plat::Database::moveToServerLayout).
#include "data/db.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        err << "usage: paymora-reorganiza-pasta PASTA   (a Windows folder or alias name whose tables are on the server)\n";
        return 2;
    }
    try {
        // A SQLite folder has no server layout: saying that nothing changed would tell the
        // administrator its tables are in the current server form.
        if (!plat::Database::onServer(args[0])) {
            err << "paymora-reorganiza-pasta: a pasta " << args[0] << " não está no servidor (Pastas de "
                << "C:\\Paymora\\Servidor.ini): suas tabelas ficam no SQLite desta máquina; nada foi mudado.\n";
            return 1;
        }
        const auto moved = plat::Database(args[0]).moveToServerLayout();
        if (moved.empty()) {
            out << "Nada mudou: as tabelas de " << args[0] << " já estão na forma atual.\n";
            return 0;
        }
        for (const auto& [table, rows] : moved) out << table << ": " << rows << "\n";
        out << "Tabelas de " << args[0] << " reorganizadas: " << moved.size() << ".\n";
    } catch (const plat::TableInUse& e) {
        err << "paymora-reorganiza-pasta: " << e.text() << "; nada foi mudado.\n";
        return 254;
    } catch (const plat::DbError& e) {
        err << "paymora-reorganiza-pasta: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
