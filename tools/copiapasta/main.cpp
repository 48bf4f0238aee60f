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
    QStringList args = app.arguments().mid(1);
    int empresa = 0;
    if (const int i = args.indexOf(QStringLiteral("--empresa")); i >= 0 && i + 1 < args.size()) {
        empresa = args[i + 1].toInt();
        args.remove(i, 2);
    }
    if (args.size() != 2 || args.contains(QStringLiteral("--empresa"))) {
        err << "usage: paymora-copia-pasta ORIGEM DESTINO [--empresa CODIGO]   (Windows folders or alias names;\n"
               "       --empresa points that company of the company list at DESTINO once the copy is done)\n";
        return 2;
    }
    try {
        qint64 total = 0;
        for (const copiapasta::TabelaCopiada& t : copiapasta::copia(args[0], args[1])) {
            out << t.nome << ": " << t.linhas << "\n";
            total += t.linhas;
        }
        out << "Tabelas copiadas para " << args[1] << ", " << total << " linhas.\n";
        if (empresa > 0) {
            copiapasta::mudaPastaDaEmpresa(empresa, args[1]);
            out << "Empresa " << empresa << " agora na pasta " << args[1] << ".\n";
        }
    } catch (const plat::DbError& e) {
        err << "paymora-copia-pasta: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
