// The child process of the crash test: calculates every employee of the folder with two
// generated items, says "DENTRO <code>" from the middle of each employee's calculation and, at
// the employee named by its second argument, waits there for its input, so that the parent
// kills it inside that employee's write batch.
#include "calculation/motorcalculo.h"
#include "schema/papeis.h"

#include <QCoreApplication>
#include <cstdio>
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
    if (argc < 3) return 2;
    const QString parada = QString::fromLocal8Bit(argv[2]);
    Silenciosa s;
    MotorCalculo m(&s, QString::fromLocal8Bit(argv[1]));
    m.abre();
    m.estado.ChamadaExterna = true;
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
