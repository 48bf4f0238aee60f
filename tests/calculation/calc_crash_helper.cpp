// The child process of the crash test: calculates every employee of the folder with two
// generated items, says "DENTRO <code>" from the middle of each employee's calculation and
// waits there a little, so that the parent can kill it inside an employee's write batch.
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
    if (argc < 2) return 2;
    Silenciosa s;
    MotorCalculo m(&s, QString::fromLocal8Bit(argv[1]));
    m.abre();
    m.estado.ChamadaExterna = true;
    m.passosGerados[1].executa = [](MotorCalculo& m) {
        m.GravaPapel(schema::papel::SalarioContratual, m.func().func.VLR_SALAR, Moeda(), false);
    };
    m.passosGerados[9].executa = [](MotorCalculo& m) {
        std::printf("DENTRO %s\n", m.func().func.CODFUN.toLatin1().constData());
        std::fflush(stdout);
        ::usleep(20000);
    };
    m.passosGerados[20].executa = [](MotorCalculo& m) {
        m.GravaPapel(schema::papel::TotalProventos, m.acum().TotalProventos, Moeda(), false);
    };
    m.executa();
    std::printf("FIM\n");
    return 0;
}
