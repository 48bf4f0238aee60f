/*
 * Lets the item blocks of GeradorItens run as steps of the payroll engine. PassoItens wraps a
 * block in a function that takes the employee's input, copied from the engine once and then shared
 * by the steps, and builds a generator seeded with the results of the blocks before it. While the
 * block runs, its lookups, writes and accumulations go through ContextoMotor to the engine's own
 * item routines. Its results are then put back in the employee's state for the next step.
 */
#include "calculation/passositens.h"

#include "calculation/motorcalculo.h"
#include "data/db.h"
#include "schema/codigos.h"

namespace calc {
namespace {

// The blocks' view of the engine: its role lookup, item write and accumulation, and its tables.
class ContextoMotor : public ContextoItens {
public:
    explicit ContextoMotor(MotorCalculo& m) : m_m(m) {}

    // Besides returning the item, the lookup leaves the engine's current catalogue item on it, and
    // the percentage is read from there. A role whose item the catalogue lacks still returns its
    // code, with a percentage of zero.
    std::optional<ItemPapel> localizaPapel(const QString& papel, AvisoPapel aviso) override
    {
        const std::optional<QString> item = m_m.LocalizaOcorrenciaFixa(
            papel, aviso == AvisoPapel::Ocorrencia ? TextosPapel::Alternativo : TextosPapel::Padrao);
        if (!item) return std::nullopt;
        // The lookup above used the standard texts for Ambos, so for a role that is not configured
        // only the alternative pair remains to be shown.
        if (aviso == AvisoPapel::Ambos && !schema::papelConfigurado(*item))
            for (const QString& m : MensagensPapelSemHistorico(papel, AvisoPapel::Ocorrencia))
                m_m.interacao().mensagem(m);
        const ItemCatalogo* c = m_m.itemAtual();
        return ItemPapel{*item, c ? c->HPERC : Moeda()};
    }
    void papelAusente(const QString& papel) override { m_m.AvisaPapelAusente(papel); }
    std::optional<Moeda> percItem(const QString& item) override
    {
        // Moves the engine's current catalogue item, which is why acumula compares codes before it
        // relies on that item.
        if (!m_m.LocalizaItem(item)) return std::nullopt;
        return m_m.itemAtual()->HPERC;
    }
    bool grava(const QString& item, Moeda valor, Moeda refer) override
    {
        // A row that the vacation import brought in under an item this step writes (a HISTO or
        // SAL_FAM typed in the vacation payroll): the step's amount replaces it in the totals as
        // in the row, since the vacation net (057) hands the vacation's amount back.
        EstadoFuncionario& f = m_m.func();
        // LocalizaItem is part of the condition because IncidenciaFolha works by the current
        // catalogue item's flags; when the catalogue lacks the item, nothing is taken back and the
        // entry stays.
        if (const auto t = f.TrazidasFerias.find(item); t != f.TrazidasFerias.end() && m_m.LocalizaItem(item)) {
            // The imported amount is accumulated with its sign turned. With 200.00 imported and
            // 150.00 now written, -200.00 goes in here and the block's own call of acumula adds
            // 150.00, leaving 150.00 in the totals.
            atual(item, Moeda() - t->second.valor, Moeda() - t->second.refer);
            m_m.IncidenciaFolha();
            // Erased so that a second write of the same item does not take the imported amount
            // back again.
            f.TrazidasFerias.erase(t);
        }
        // Set again after the reversal, which left negative amounts in the fields that
        // GravaOcorrenciaFolha writes from. Nothing is accumulated here; that is left to acumula.
        atual(item, valor, refer);
        return m_m.GravaOcorrenciaFolha();
    }
    void acumula(const QString& item, Moeda valor, Moeda refer) override
    {
        // The item may not be the catalogue's current one (several looked up before the write);
        // mostly it is, and then needs no lookup (an empty code finds none).
        atual(item, valor, refer);
        if (const ItemCatalogo* c = m_m.itemAtual(); !c || item.isEmpty() || c->HCODIGO != item)
            m_m.LocalizaItem(item);
        m_m.IncidenciaFolha();
    }
    Acumuladores& acumuladores() override { return m_m.acum(); }
    std::optional<Moeda> valorLancado(const QString& anoMes, const QString& tipo, const QString& item) override
    {
        // The period is split by position: "202403" gives year "2024" and month "03".
        const auto l = m_m.LinhaLancada(anoMes.left(4), anoMes.mid(4, 2), tipo, item);
        if (!l) return std::nullopt;
        return l->valor;
    }
    std::optional<Moeda> tarifaLinha(const QString& codigo) override { return m_m.TarifaLinha(codigo); }
    std::vector<QDate> nascimentosDependentes() override
    {
        std::vector<QDate> r;
        plat::Query q(m_m.baseDados());
        q.setSql(QStringLiteral("SELECT DT_NASC FROM DEPENDE WHERE CODFUN = :c ORDER BY NUMERO"));
        q.setParam(QStringLiteral("c"), m_m.func().CodFunEvento);
        q.open();
        // A dependant without a birth date still yields an entry, a null QDate, so the list has
        // one entry per row found.
        for (; !q.eof(); q.next()) r.push_back(q.field(0).isNull() ? QDate() : q.field(0).asDate());
        return r;
    }

private:
    // The engine's item routines take no arguments: they read the item, value and reference from
    // these three fields, so this must come before each write or accumulation.
    void atual(const QString& item, Moeda valor, Moeda refer)
    {
        EstadoFuncionario& f = m_m.func();
        f.HcodigoEvento = item;
        f.ValorEvento = valor;
        f.ReferEvento = refer;
    }
    MotorCalculo& m_m;
};

// Copies what the blocks need into a plain structure. It reads the rows on which tbCadFun and
// tbFilial stand at that moment, so both must be on the right record when the employee's first
// generated step runs.
EntradaItens entradaDoMotor(MotorCalculo& m)
{
    EntradaItens e;
    // Through the engine's field positions: found once per run, not by name for every employee.
    const auto texto = [&m](plat::Table& t, const char* campo) { return m.campoDe(t, campo).asString(); };
    // The engine's position cache is keyed by the address of the name, not its text, so pass
    // string literals here, never a name built in a temporary buffer.
    const auto inteiro = [&m](plat::Table& t, const char* campo) { return int(m.campoDe(t, campo).asInteger()); };
    const auto moeda = [&m](plat::Table& t, const char* campo) { return MoedaCampo(m.campoDe(t, campo)); };
    const auto data = [&m](plat::Table& t, const char* campo) {
        const plat::Field f = m.campoDe(t, campo);
        return f.isNull() ? QDate() : f.asDate();
    };
    plat::Table& c = m.tbCadFun;
    DadosFuncionario& f = e.fun;
    f.codfun = texto(c, "CODFUN");
    // The salary and the dependants as the engine took them (an invalid salary is 0, a negative
    // count of dependants 0).
    f.vlrSalar = m.func().func.VLR_SALAR;
    f.tipoPag = inteiro(c, "TIPO_PAG");
    f.hrSeman = inteiro(c, "HR_SEMAN");
    f.calculo = inteiro(c, "CALCULO");
    f.condicao = inteiro(c, "CONDICAO");
    f.vinculo = inteiro(c, "VINCULO");
    f.aposent = inteiro(c, "APOSENT");
    f.dependen = m.func().func.DEPENDEN;
    f.cobertura = moeda(c, "COBERTURA");
    f.insalubre = inteiro(c, "INSALUBRE");
    f.periculos = inteiro(c, "PERICULOS");
    f.codDissid = inteiro(c, "COD_DISSID");
    f.salFam = inteiro(c, "SAL_FAM");
    const char* histos[] = {"HISTO1", "HISTO2", "HISTO3", "HISTO4", "HISTO5"};
    for (int i = 0; i < 5; ++i) f.histo[i] = inteiro(c, histos[i]);
    f.codLinha1 = texto(c, "COD_LINHA1");
    f.codLinha2 = texto(c, "COD_LINHA2");
    f.qtdLinha1 = inteiro(c, "QTD_LINHA1");
    f.qtdLinha2 = inteiro(c, "QTD_LINHA2");
    f.causResc = texto(c, "CAUS_RESC").trimmed();
    f.dtAdmis = data(c, "DT_ADMIS");
    f.dtAfast = data(c, "DT_AFAST");
    f.dtRetorno = data(c, "DT_RETORNO");
    f.dtIgozfer = data(c, "DT_IGOZFER");
    f.dtFgozfer = data(c, "DT_FGOZFER");
    f.vlrFgtsba = moeda(c, "VLR_FGTSBA");
    f.flag13 = schema::calculaAutomatico(texto(c, "FLAG_13"));

    plat::Table& b = m.tbFilial;
    DadosFilial& fil = e.fil;
    fil.simples = texto(b, "SIMPLES");
    fil.tipoFol = texto(b, "TIPO_FOL");
    fil.tipoCom = inteiro(b, "TIPO_COM");
    fil.tipoAss = inteiro(b, "TIPOASS");
    fil.tipoDis = inteiro(b, "TIPODIS");
    fil.vAssociac = moeda(b, "V_ASSOCIAC");
    fil.vlrMinimo = moeda(b, "VLR_MINIMO");
    // The hours and FVALOR come from the engine's state, not from the branch row.
    fil.horasMes = m.func().filial.HorasUteisMes;
    fil.horasDesc = m.func().filial.HorasDescansoMes;
    fil.fvalor = m.func().filial.FVALOR;

    const EstadoCalculo& s = m.estado;
    e.exe.anoMes = s.AnoMesFolha;
    e.exe.tipo = s.TipoFolhaCalculo;
    e.exe.modo = s.ModoCalculo;
    e.exe.salarioFamilia = s.SalarioFamilia;
    e.exe.dataFolha = s.DataFolha;
    // Taken as they stand at the first generated step; a later step that changed them in the
    // engine would not alter this copy.
    e.exe.liquidoFerias = s.funcionario.LiquidoFerias;
    e.exe.horasTrabalhadas = s.funcionario.HorasTrabalhadas;
    e.exe.inssDeduzidoFerias = s.funcionario.InssDeduzidoFerias;
    return e;
}

} // namespace

std::function<void(MotorCalculo&)> PassoItens(void (GeradorItens::*bloco)())
{
    // Only the member pointer is captured. The context and the generator are made anew on each
    // call, so nothing but the employee's state passes from step to step.
    return [bloco](MotorCalculo& m) {
        EstadoFuncionario& f = m.func();
        if (!f.EntradaItens) f.EntradaItens = std::make_shared<const EntradaItens>(entradaDoMotor(m));
        ContextoMotor ctx(m);
        // The braces follow the field order of ResultadosItens; the last field starts empty for
        // each block and is not carried over.
        GeradorItens g(*f.EntradaItens, ctx, {f.SalarioContratual, f.ValorInss, f.ValorInss13, f.SalarioFamiliaPago, {}},
                       &m.TabelasDaExecucao());
        (g.*bloco)();
        const ResultadosItens& r = g.resultados();
        // Reached only when the block returns normally; if it throws, the state keeps the results
        // of the steps before it.
        f.SalarioContratual = r.salarioContratual;
        f.ValorInss = r.valorInss;
        f.ValorInss13 = r.valorInss13;
        f.SalarioFamiliaPago = r.salarioFamilia;
    };
}

} // namespace calc
