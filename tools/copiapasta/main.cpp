// Copies the tables of a data folder into another folder (e.g. onto the database server).
#include "copiapasta.h"

#include "data/db.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::optional<copiapasta::Argumentos> a = copiapasta::leArgumentos(app.arguments().mid(1));
    if (!a) {
        err << "usage: paymora-copia-pasta ORIGEM DESTINO [--empresa CODIGO]   (Windows folders or alias names;\n"
               "       --empresa points that company of the company list at DESTINO once the copy is done;\n"
               "       CODIGO is the company's code, a number above zero)\n";
        return 2;
    }
    try {
        // The company and the list's room for the folder, before anything is written.
        if (a->empresa > 0) copiapasta::confereEmpresa(a->empresa, a->destino);
        qint64 total = 0;
        for (const copiapasta::TabelaCopiada& t : copiapasta::copia(a->origem, a->destino)) {
            out << t.nome << ": " << t.linhas << "\n";
            total += t.linhas;
        }
        out << "Tabelas copiadas para " << a->destino << ", " << total << " linhas.\n";
        if (a->empresa > 0) {
            copiapasta::mudaPastaDaEmpresa(a->empresa, a->destino);
            out << "Empresa " << a->empresa << " agora na pasta " << a->destino << ".\n";
        }
    } catch (const plat::DbError& e) {
        err << "paymora-copia-pasta: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
