// Builds the demo installation in the prefix ($PAYMORA_PREFIX or ~/.local/share/paymora).
#include "demo.h"

#include "platform/winpath.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

// Reads the whole command line first, then takes one of two paths: with a connection string for a
// workstation it writes that machine's files and ends, otherwise it builds or updates the full
// installation. Results go to stdout and errors to stderr. The exit status is 0 on success, 1 when
// the demo functions throw a std::exception and 2 for a wrong command line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    demo::Opcoes op;
    bool seFaltar = false;
    QString estacao;
    QString console = QStringLiteral("folha_console");
    bool consoleDado = false;
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option with a value matches only if another argument follows, so a trailing
        // "--password" ends in the usage text. Taking the value advances i: in "--password x
        // --if-missing" the loop goes from 0 to 2.
        if (a == QLatin1String("--if-missing")) seFaltar = true;
        else if (a == QLatin1String("--password") && i + 1 < args.size()) op.senhaSup = args[++i];
        else if (a == QLatin1String("--user-password") && i + 1 < args.size()) op.senhaUsuario = args[++i];
        else if (a == QLatin1String("--servidor") && i + 1 < args.size()) op.servidor = args[++i];
        else if (a == QLatin1String("--estacao") && i + 1 < args.size()) estacao = args[++i];
        else if (a == QLatin1String("--console") && i + 1 < args.size() && !args[i + 1].trimmed().isEmpty()) {
            console = args[++i].trimmed();
            consoleDado = true;
        } else {
            err << "usage: paymora-demo [--if-missing] [--password SUP_PASSWORD] [--user-password PASSWORD]"
               " [--servidor CONNINFO]\n"
               "       paymora-demo --estacao CONNINFO [--console ROLE]   (another workstation: its own files only;\n"
               "       ROLE: the SQL console's role, folha_console when not given)\n";
            return 2;
        }
    }
    // console already holds a default, so only consoleDado tells whether a role was given; testing
    // after the loop lets the two options come in either order.
    if (consoleDado && estacao.isEmpty()) {
        err << "paymora-demo: --console goes with --estacao\n";
        return 2;
    }
    if (!estacao.isEmpty()) {
        try {
            demo::criaEstacao(estacao, console);
        } catch (const std::exception& e) {
            err << "paymora-demo: " << e.what() << "\n";
            return 1;
        }
        out << "Workstation files ready in " << plat::prefix() << "\n";
        return 0;
    }
    // Returns before criaInstalacao, so an existing installation stays unchanged, even when
    // passwords were given.
    if (seFaltar && demo::instalacaoExiste()) return 0;
    try {
        const demo::Resultado r = demo::criaInstalacao(op);
        out << "Demo installation ready in " << plat::prefix() << "\n";
        // Generated passwords are shown this once; they are not written anywhere else.
        if (!r.senhaSupGerada.isEmpty())
            out << "  user " << r.usuarioSup << " (level SUP), password: " << r.senhaSupGerada << "\n";
        // Tested apart from the SUP password, since either one may have been given or kept while
        // the other was generated.
        if (!r.senhaUsuarioGerada.isEmpty())
            out << "  user " << r.usuario << ", password: " << r.senhaUsuarioGerada << "\n";
    } catch (const std::exception& e) {
        err << "paymora-demo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
