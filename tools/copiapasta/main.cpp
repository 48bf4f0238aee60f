// Copies the tables of a data folder into another folder (e.g. onto the database server).
#include "copiapasta.h"

#include "platform/db.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        err << "usage: paymora-copia-pasta ORIGEM DESTINO   (Windows folders or alias names)\n";
        return 2;
    }
    try {
        qint64 total = 0;
        for (const copiapasta::TabelaCopiada& t : copiapasta::copia(args[0], args[1])) {
            out << t.nome << ": " << t.linhas << "\n";
            total += t.linhas;
        }
        out << "Tabelas copiadas para " << args[1] << ", " << total << " linhas.\n";
    } catch (const plat::DbError& e) {
        err << "paymora-copia-pasta: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
