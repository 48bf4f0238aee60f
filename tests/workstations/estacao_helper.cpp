// The second workstation of the workstation tests, on the same company folder (its tables on
// SQLite or on the server, as the test prefix says). One line in, one line out:
//   estacao_helper marca FOLDER             holds the calculation mark, says "MARCADA", and keeps
//                                           it until its input ends
//   estacao_helper pergunta FOLDER          says "SIM" while a calculation holds the folder's
//                                           mark, "NAO" otherwise
//   estacao_helper calcula FOLDER INI FIM   calculates the month for the range; a box is said as
//                                           "CAIXA <text>", the locked-record question as
//                                           "PERGUNTA", answered by a line "sim" or "nao"; ends
//                                           with "FIM <ms>"
//   estacao_helper eventos FOLDER CODFUN N  on the line "go" posts the employee's events of the
//                                           items 701, 702, ... (10 hours each, March 2026, "F"),
//                                           one Post each; says "GRAVADOS <n> <longest post ms>"
//                                           or "FALHA <i> <ms> <message>"
//   estacao_helper segura FOLDER CODFUN HCODIGO   edits the employee's event row, says "SEGURO
//                                           <REFER>" (or "ERRO <message>");
//                                           on "post R" stores REFER R and says "POSTADO", on
//                                           "cancela" says "CANCELADO"
//   estacao_helper cargo FOLDER TOVIAN CODIGO    the job-position screen's controller on the row:
//                                           "altera" says "ALTERANDO" or "RECUSADO <box>",
//                                           "nome X" stores X through "Gravar" and says
//                                           "GRAVADO", "le" says "NOME <name>" as read afresh
//   estacao_helper ocorrencia FOLDER TOVIAN CODFUN [BUSY_MS]   the events screen's controller:
//                                           says "PRONTA"; each "go" types and saves the event
//                                           701 (10 hours, March 2026, "F") of the employee, or
//                                           saves the pending one again, and says "GRAVADO" or
//                                           "RECUSADO <1 pending, else 0> <boxes>"
#include "calculation/motorcalculo.h"
#include "platform/clock.h"
#include "data/db.h"
#include "platform/messages.h"
#include "registration/cadastro.h"
#include "registration/cadocorrenc.h"
#include "registration/membros.h"
#include "domain/calculoemandamento.h"
#include "shell/globais.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void diz(const QString& linha)
{
    std::cout << linha.toStdString() << std::endl;
}

std::string leLinha()
{
    std::string l;
    if (!std::getline(std::cin, l)) return std::string();
    return l;
}

class InteracaoLinhas : public InteracaoCalculo {
public:
    void mensagem(const QString& texto) override { diz(QStringLiteral("CAIXA ") + QString(texto).replace(u'\n', u' ')); }
    bool tentaNovamente() override
    {
        diz(QStringLiteral("PERGUNTA"));
        return leLinha() == "sim";
    }
};

QString arg(char** argv, int i) { return QString::fromUtf8(argv[i]); }

int calcula(const QString& pasta, const QString& ini, const QString& fim)
{
    InteracaoLinhas interacao;
    QElapsedTimer relogio;
    relogio.start();
    MotorCalculo m(&interacao, pasta);
    m.abre();
    m.CodInicial = ini;
    m.CodFinal = fim;
    m.estado.ChamadaExterna = true;
    diz(QStringLiteral("INICIO"));
    m.executa();
    m.fecha();
    diz(QStringLiteral("FIM %1").arg(relogio.elapsed()));
    return 0;
}

int eventos(const QString& pasta, const QString& codfun, int n)
{
    plat::Table t(pasta, QStringLiteral("OCORRENC.db"));
    t.open();
    if (leLinha() != "go") return 2;
    qint64 maisLongo = 0;
    for (int i = 1; i <= n; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        try {
            t.append();
            t.fieldByName(QStringLiteral("OCORRANO")).setAsString(QStringLiteral("2026"));
            t.fieldByName(QStringLiteral("OCORRMES")).setAsString(QStringLiteral("03"));
            t.fieldByName(QStringLiteral("TIPOFOLHA")).setAsString(QStringLiteral("F"));
            t.fieldByName(QStringLiteral("HCODIGO")).setAsString(QString::number(700 + i));
            t.fieldByName(QStringLiteral("CODFUN")).setAsString(codfun);
            t.fieldByName(QStringLiteral("REFER")).setAsFloat(10);
            t.post();
        } catch (const plat::DbError& e) {
            diz(QStringLiteral("FALHA %1 %2 %3").arg(i).arg(relogio.elapsed()).arg(e.text()));
            return 0;
        }
        maisLongo = std::max(maisLongo, relogio.elapsed());
    }
    diz(QStringLiteral("GRAVADOS %1 %2").arg(n).arg(maisLongo));
    return 0;
}

int segura(const QString& pasta, const QString& codfun, const QString& hcodigo)
{
    plat::Table t(pasta, QStringLiteral("OCORRENC.db"));
    t.open();
    if (!t.findKey({{QStringLiteral("OCORRANO"), QStringLiteral("2026")}, {QStringLiteral("OCORRMES"), QStringLiteral("03")},
                    {QStringLiteral("TIPOFOLHA"), QStringLiteral("F")}, {QStringLiteral("HCODIGO"), hcodigo},
                    {QStringLiteral("CODFUN"), codfun}}))
        return 3;
    t.edit();
    diz(QStringLiteral("SEGURO ") + t.fieldByName(QStringLiteral("REFER")).asString());
    const QString l = QString::fromStdString(leLinha());
    if (l.startsWith(QLatin1String("post "))) {
        t.fieldByName(QStringLiteral("REFER")).setAsFloat(l.mid(5).toDouble());
        t.post();
        diz(QStringLiteral("POSTADO"));
    } else {
        t.cancel();
        diz(QStringLiteral("CANCELADO"));
    }
    leLinha();
    return 0;
}

int cargo(const QString& pasta, const QString& tovian, const QString& codigo)
{
    plat::Aliases::setPath(QStringLiteral("Folha"), pasta);
    plat::Aliases::setPath(QStringLiteral("Tovian"), tovian);
    plat::FixedClock relogio(QDateTime(QDate(2026, 3, 16), QTime(9, 0)));
    plat::ScriptedMessages caixas;
    G().NivelUsuario = QStringLiteral("SUP");
    G().CodUsuario = QStringLiteral("ESTACAO2");
    CadastroControle c(*DescricaoMembro(QStringLiteral("TfoCadCargos")));
    c.abreTabelas();
    auto naLinha = [&] {
        return c.TabelaPadraoForm.findKey({{QStringLiteral("COD_CARGOS"), codigo}});
    };
    for (std::string l = leLinha(); !l.empty(); l = leLinha()) {
        const QString pedido = QString::fromStdString(l);
        if (pedido == u"altera") {
            caixas.shown.clear();
            if (!naLinha()) return 3;
            if (c.altera(false)) diz(QStringLiteral("ALTERANDO"));
            else diz(QStringLiteral("RECUSADO ") + caixas.texts().join(u'|'));
        } else if (pedido.startsWith(QLatin1String("nome "))) {
            c.dsTabelaPadraoForm.setFieldText(QStringLiteral("NOME_CARGO"), pedido.mid(5));
            if (c.grava(c.textoLog(c.descricao().logAlteracao))) diz(QStringLiteral("GRAVADO"));
            else diz(QStringLiteral("RECUSADO ") + caixas.texts().join(u'|'));
        } else if (pedido == u"le") {
            if (!naLinha()) return 3;
            diz(QStringLiteral("NOME ") + c.TabelaPadraoForm.fieldByName(QStringLiteral("NOME_CARGO")).asString());
        }
    }
    c.fechaTabelas();
    return 0;
}

int ocorrencia(const QString& pasta, const QString& tovian, const QString& codfun)
{
    plat::Aliases::setPath(QStringLiteral("Folha"), pasta);
    plat::Aliases::setPath(QStringLiteral("Tovian"), tovian);
    plat::ScriptedMessages caixas;
    G().NivelUsuario = QStringLiteral("SUP");
    G().CodUsuario = QStringLiteral("ESTACAO2");
    CadastroControle c(DescricaoCadOcorrenc());
    CadOcorrencControle o(c);
    c.abreTabelas();
    diz(QStringLiteral("PRONTA"));
    for (std::string l = leLinha(); l == "go"; l = leLinha()) {
        caixas.shown.clear();
        if (!c.pendente()) {
            // As "Incluir" leaves the screen, without the permission service (no login folder here).
            c.TabelaPadraoForm.insert();
            c.Modo = QStringLiteral("I");
            c.PodeFechar = false;
            plat::DataSource& ds = c.dsTabelaPadraoForm;
            for (const auto& [campo, valor] : {std::pair{"OCORRANO", "2026"}, std::pair{"OCORRMES", "03"}, std::pair{"TIPOFOLHA", "F"},
                                               std::pair{"HCODIGO", "701"}, std::pair{"REFER", "10"}})
                ds.setFieldText(QString::fromLatin1(campo), QString::fromLatin1(valor));
            ds.setFieldText(QStringLiteral("CODFUN"), codfun);
        }
        o.AntesGravar();
        if (c.grava(c.textoLog(c.descricao().logInclusao))) {
            o.AposGravar();
            diz(QStringLiteral("GRAVADO"));
        } else {
            diz(QStringLiteral("RECUSADO %1 ").arg(c.pendente() ? 1 : 0) + caixas.texts().join(u'|'));
        }
    }
    c.fechaTabelas();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const std::string modo = argv[1];
    const QString pasta = arg(argv, 2);
    try {
        if (modo == "marca") {
            const CalculoEmAndamento marca(pasta);
            diz(QStringLiteral("MARCADA"));
            while (std::cin.get() != EOF) {}
            return 0;
        }
        if (modo == "pergunta") {
            diz(CalculoEmAndamento::NaPasta(pasta) ? QStringLiteral("SIM") : QStringLiteral("NAO"));
            return 0;
        }
        if (modo == "calcula" && argc == 5) return calcula(pasta, arg(argv, 3), arg(argv, 4));
        if (modo == "eventos" && argc == 5) return eventos(pasta, arg(argv, 3), std::atoi(argv[4]));
        if (modo == "segura" && argc == 5) return segura(pasta, arg(argv, 3), arg(argv, 4));
        if (modo == "cargo" && argc == 5) return cargo(pasta, arg(argv, 3), arg(argv, 4));
        if (modo == "ocorrencia" && argc >= 5) {
            if (argc == 6) plat::setBusyTimeout(std::atoi(argv[5]));
            return ocorrencia(pasta, arg(argv, 3), arg(argv, 4));
        }
    } catch (const plat::DbError& e) {
        diz(QStringLiteral("ERRO ") + e.text());
        return 1;
    }
    return 2;
}
