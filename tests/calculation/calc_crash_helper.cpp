// The child process of the crash test: calculates every employee of the folder with two
// generated items in groups of the number of employees given as its third argument (default 1),
// says "DENTRO <code>" from the middle of each employee's calculation and, at the employee named
// by its second argument, waits there for its input, so that the parent kills it inside that
// employee's group.
//   calc_crash_helper grava FOLDER CODE   another workstation's save: posts a "LINHA.db" row
//                                          CODE, waiting at most 1.5 s for the database, and
//                                          says "GRAVADO <ms>" or "RECUSADO <ms>"
#include "calculation/motorcalculo.h"
#include "data/db.h"
#include "schema/papeis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
class Silenciosa : public InteracaoCalculo {
public:
    void mensagem(const QString&) override {}
    bool tentaNovamente() override { return false; }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "grava") == 0) {
        plat::setBusyTimeout(1500);
        QElapsedTimer relogio;
        relogio.start();
        bool gravou = true;
        try {
            plat::Table t(QString::fromLocal8Bit(argv[2]), QStringLiteral("LINHA.db"));
            t.open();
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLocal8Bit(argv[3]));
            t.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("OUTRA ESTACAO"));
            t.post();
        } catch (const plat::DbError&) {
            gravou = false;
        }
        std::printf("%s %lld\n", gravou ? "GRAVADO" : "RECUSADO", static_cast<long long>(relogio.elapsed()));
        return 0;
    }
    if (argc < 3) return 2;
    const QString parada = QString::fromLocal8Bit(argv[2]);
    Silenciosa s;
    MotorCalculo m(&s, QString::fromLocal8Bit(argv[1]));
    m.abre();
    m.estado.ChamadaExterna = true;
    m.funcionariosPorLote = argc > 3 ? std::atoi(argv[3]) : 1;
    m.msPorLote = 1000000;
    m.passosGerados[1].executa = [](MotorCalculo& m) {
        m.GravaPapel(schema::papel::SalarioContratual, m.func().func.VLR_SALAR, Moeda(), false);
    };
    m.passosGerados[9].executa = [parada](MotorCalculo& m) {
        std::printf("DENTRO %s\n", m.func().func.CODFUN.toLatin1().constData());
        std::fflush(stdout);
        if (m.func().func.CODFUN == parada) {
            char c;
            while (::read(0, &c, 1) > 0) {}
        }
    };
    m.passosGerados[20].executa = [](MotorCalculo& m) {
        m.GravaPapel(schema::papel::TotalProventos, m.acum().TotalProventos, Moeda(), false);
    };
    m.executa();
    std::printf("FIM\n");
    return 0;
}
