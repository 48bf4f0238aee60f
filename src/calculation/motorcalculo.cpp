#include "motorcalculo.h"

#include "platform/messages.h"
#include "schema/codigos.h"
#include "schema/criacao.h"
#include "schema/papeis.h"
#include "shell/funcoes.h"
#include "shell/linhascalculadas.h"

namespace {

const QString kIndiceEventos = QStringLiteral("id_ocor_func");

QString campo(plat::Table& t, const char* nome) { return t.fieldByName(QString::fromLatin1(nome)).asString(); }
int inteiro(plat::Table& t, const char* nome) { return int(t.fieldByName(QString::fromLatin1(nome)).asInteger()); }
Moeda moeda(plat::Table& t, const char* nome) { return MoedaCampo(t.fieldByName(QString::fromLatin1(nome))); }

} // namespace

void InteracaoCalculo::mensagem(const QString& texto) { plat::showMessage(texto); }

bool InteracaoCalculo::tentaNovamente() { return PerguntaRegistroBloqueado(); }

// The employee's write batch: one place where it is opened, committed and undone. Handed to
// the OS unsynced; the run syncs once at its end.
struct MotorCalculo::Lote {
    explicit Lote(const QString& base) : lote(base) {}
    void commit() { lote.commit(false); }
    void rollback() { lote.rollback(); }
    plat::WriteBatch lote;
};

MotorCalculo::MotorCalculo(InteracaoCalculo* interacao, const QString& baseDados)
    : m_base(baseDados), m_interacao(interacao ? interacao : &m_padrao)
{
    const std::pair<plat::Table*, const char*> tabelas[] = {
        {&tbFilial, "FILIAL.db"},     {&tbCadFun, "CADFUN.DB"},     {&tbHistFP, "HISTFP.db"},
        {&tbTabelas, "TABELAS.db"},   {&tbFixaOcor, "FIXAOCOR.db"}, {&tbDepende, "DEPENDE.db"},
        {&tbPlantoes, "PLANTOES.db"}, {&tbMovPlant, "MOVPLANT.db"}, {&tbOcorrenc, "OCORRENC.db"},
        {&TbLinhas, "LINHA.db"}};
    for (const auto& [t, nome] : tabelas) {
        t->setDatabaseName(m_base);
        t->setTableName(QString::fromLatin1(nome));
    }
}

MotorCalculo::~MotorCalculo() = default;

void MotorCalculo::abre()
{
    for (plat::Table* t : {&tbOcorrenc, &tbFilial, &tbFixaOcor, &tbCadFun})
        schema::abreVerificada(*t);
    estado.TipoFolhaCalculo = campo(tbFilial, "TIPO_FOL");
    for (plat::Table* t : {&tbHistFP, &tbTabelas, &tbDepende, &tbPlantoes, &tbMovPlant, &TbLinhas})
        schema::abreVerificada(*t);
    m_leitor = std::make_unique<LeitorCatalogo>(tbHistFP);
    calculadas::GaranteTabela(m_base);
    m_registro = std::make_unique<plat::Table>(m_base, calculadas::NomeTabela);
    m_registro->open();
}

void MotorCalculo::fecha()
{
    for (plat::Table* t : {&tbFilial, &tbCadFun, &tbHistFP, &tbTabelas, &tbFixaOcor, &tbDepende, &tbPlantoes,
                           &tbMovPlant, &TbLinhas, &tbOcorrenc})
        t->close();
    if (m_registro) m_registro->close();
}

// ---- The run ----

void MotorCalculo::executa()
{
    m_interacao->limpaLog();
    m_interacao->iniciaFuncionarios(tbCadFun.recordCount());
    tbFilial.first();
    estado.TipoFolhaCalculo = campo(tbFilial, "TIPO_FOL");
    m_avisouTeto = false;
    const bool faixa = !CodInicial.isEmpty() && !CodFinal.isEmpty();
    try {
        // Codes below the range are passed over at once: the key orders them as texts.
        if (faixa) tbCadFun.findNearest({{QStringLiteral("CODFUN"), CodInicial}});
        else tbCadFun.first();
        while (!tbCadFun.eof()) {
            const QString codfun = campo(tbCadFun, "CODFUN");
            if (faixa && codfun > CodFinal) break;
            m_interacao->avancaFuncionario();
            if (!faixa || codfun >= CodInicial) calculaFuncionario();
            tbCadFun.next();
        }
    } catch (...) {
        desfazLote();
        if (tbCadFun.active() && tbCadFun.state() == plat::DataSetState::Edit) tbCadFun.cancel();
        plat::Database(m_base).flush();
        throw;
    }
    plat::Database(m_base).flush();
    m_interacao->terminaFuncionarios();
    if (!estado.ChamadaExterna) m_interacao->mensagem(QString::fromUtf8("Procedimento concluído!"));
}

void MotorCalculo::calculaFuncionario()
{
    if (inteiro(tbCadFun, "CONDICAO") == 0 || inteiro(tbCadFun, "CALC_FLAG") == 1) return;
    // The payroll month from the branch's DATA_FOLHA (dd/mm/yyyy).
    const QString dataFolha = campo(tbFilial, "DATA_FOLHA");
    estado.DataFolha = tbFilial.fieldByName(QStringLiteral("DATA_FOLHA")).asDate();
    estado.AnoMesFolha = AnoMesData(estado.DataFolha);
    estado.PrimeiroDiaMes = QStringLiteral("01/") + dataFolha.mid(3, 2) + QLatin1Char('/') + dataFolha.mid(6, 4);
    estado.funcionario = {};
    carregaFilial();
    if (!travaFuncionario()) {
        naoCalculado();
        return;
    }
    for (;;) {
        estado.funcionario = {};
        carregaFilial();
        carregaFuncionario();
        if (calculaNoLote() == Fim::Calculado) return;
        if (!m_interacao->tentaNovamente()) {
            tbCadFun.cancel();
            naoCalculado();
            return;
        }
    }
}

void MotorCalculo::naoCalculado()
{
    m_interacao->mensagem(QStringLiteral("FUNCIONARIO ") + campo(tbCadFun, "NOME") + QStringLiteral(" NAO CALCULADO"));
}

bool MotorCalculo::travaFuncionario()
{
    for (;;) {
        try {
            tbCadFun.edit();
            return true;
        } catch (const plat::LockConflict&) {
            if (!m_interacao->tentaNovamente()) return false;
        }
    }
}

void MotorCalculo::carregaFilial()
{
    DadosFilial& f = func().filial;
    if (!tbCadFun.fieldByName(QStringLiteral("DT_AFAST")).isNull()) {
        f.HorasDescansoMes = moeda(tbFilial, "HORAS_DESC");
        f.HorasUteisMes = moeda(tbFilial, "HORAS_MES");
    }
    f.FVALOR = moeda(tbFilial, "FVALOR");
    if (tbTabelas.findKey({{QStringLiteral("COD_TABELA"), CompletaEsquerda(QString::number(13), 3, QLatin1Char('0'))}})) {
        f.TetoInss = moeda(tbTabelas, "COL2_TAB");
    } else if (!m_avisouTeto) {
        // Without the ceiling every INSS would come out 0 and pass for a result.
        m_avisouTeto = true;
        m_interacao->log(QString::fromUtf8("Tabela de INSS \"013\" não localizada: teto do INSS zero"));
    }
}

void MotorCalculo::carregaFuncionario()
{
    DadosFuncionario& d = func().func;
    d.CODFUN = campo(tbCadFun, "CODFUN");
    d.NOME = campo(tbCadFun, "NOME");
    d.CAUS_RESC = campo(tbCadFun, "CAUS_RESC").trimmed();
    d.CENTCUSTO = campo(tbCadFun, "CENTCUSTO");
    d.VLR_SALAR = moeda(tbCadFun, "VLR_SALAR");
    d.COBERTURA = moeda(tbCadFun, "COBERTURA");
    d.VLR_FGTSBA = moeda(tbCadFun, "VLR_FGTSBA");
    d.TIPO_PAG = inteiro(tbCadFun, "TIPO_PAG");
    d.HR_SEMAN = inteiro(tbCadFun, "HR_SEMAN");
    d.INSALUBRE = inteiro(tbCadFun, "INSALUBRE");
    d.PERICULOS = inteiro(tbCadFun, "PERICULOS");
    d.CALCULO = inteiro(tbCadFun, "CALCULO");
    d.CONDICAO = inteiro(tbCadFun, "CONDICAO");
    d.DEPENDEN = inteiro(tbCadFun, "DEPENDEN");
    const plat::Field afast = tbCadFun.fieldByName(QStringLiteral("DT_AFAST"));
    d.DT_AFAST = afast.isNull() ? QDate() : afast.asDate();
    func().CodFunEvento = d.CODFUN;
}

MotorCalculo::Fim MotorCalculo::calculaNoLote()
{
    abreLote();
    m_registradas.clear();
    calculadas::ApagaGravadasPeloMotor(m_base, {estado.ano(), estado.mes(), estado.TipoFolhaCalculo, func().func.CODFUN});
    for (const PassoFolha& p : passosAntesEventos)
        if (p.executa) p.executa(*this);
    if (lacoEventos() == Fim::Bloqueado) {
        desfazLote();
        return Fim::Bloqueado;
    }
    for (const PassoFolha& p : passosGerados)
        if (p.executa) p.executa(*this);
    // The employee record goes back with the batch, which releases its lock.
    tbCadFun.post();
    confirmaLote();
    return Fim::Calculado;
}

MotorCalculo::Fim MotorCalculo::lacoEventos()
{
    EstadoFuncionario& f = func();
    const DadosFuncionario& d = f.func;
    if (!MudaChave(tbOcorrenc, kIndiceEventos)) {
        // The run goes on; a table left closed ends it with the layer's error below.
    }
    const QString ano = estado.ano(), mes = estado.mes(), tipo = estado.TipoFolhaCalculo;
    tbOcorrenc.findNearest({{QStringLiteral("OCORRANO"), ano}, {QStringLiteral("OCORRMES"), mes},
                            {QStringLiteral("TIPOFOLHA"), tipo}, {QStringLiteral("CODFUN"), d.CODFUN}});
    m_interacao->iniciaEventos();
    const plat::Field fAno = tbOcorrenc.fieldByName(QStringLiteral("OCORRANO"));
    const plat::Field fMes = tbOcorrenc.fieldByName(QStringLiteral("OCORRMES"));
    const plat::Field fTipo = tbOcorrenc.fieldByName(QStringLiteral("TIPOFOLHA"));
    const plat::Field fCod = tbOcorrenc.fieldByName(QStringLiteral("CODFUN"));
    const plat::Field fHcod = tbOcorrenc.fieldByName(QStringLiteral("HCODIGO"));
    const plat::Field fRefer = tbOcorrenc.fieldByName(QStringLiteral("REFER"));
    const plat::Field fValor = tbOcorrenc.fieldByName(QStringLiteral("VALOR"));
    const plat::Field fCusto = tbOcorrenc.fieldByName(QStringLiteral("CENTCUSTO"));
    for (; !tbOcorrenc.eof(); tbOcorrenc.next()) {
        if (fAno.asString() != ano || fMes.asString() != mes || fTipo.asString() != tipo || fCod.asString() != d.CODFUN)
            break;
        m_interacao->avancaEvento();
        f.HcodigoEvento = fHcod.asString();
        f.ReferEvento = MoedaCampo(fRefer);
        f.ValorEvento = MoedaCampo(fValor);
        if (!LocalizaItem(f.HcodigoEvento)) {
            m_interacao->log(QString::fromUtf8("Histórico da ocorrencia não localizado: ") + f.HcodigoEvento);
            continue;
        }
        f.HPERC = m_item.HPERC;
        f.HPARAMETRO = m_item.HPARAMETRO;
        const PrecoEvento preco = PrecificaEvento(RegraPrecoEvento(m_item, tipo), d.TIPO_PAG, f.HPERC, f.ReferEvento,
                                                  d.VLR_SALAR, d.HR_SEMAN, f.ValorEvento);
        if (preco.resultado == PrecoEvento::SemHorasSemanais) {
            m_interacao->log(QString::fromUtf8("Funcionário ") + d.CODFUN + QLatin1Char(' ') + d.NOME +
                             QString::fromUtf8(" sem horas semanais: ocorrência ") + f.HcodigoEvento +
                             QString::fromUtf8(" não calculada"));
            continue;
        }
        if (preco.resultado != PrecoEvento::Precificado) continue;
        try {
            tbOcorrenc.edit();
        } catch (const plat::LockConflict&) {
            return Fim::Bloqueado;
        }
        GravaMoedaCampo(fValor, preco.valor);
        fCusto.setAsString(d.CENTCUSTO);
        tbOcorrenc.post();
        f.ValorEvento = preco.valor;
        IncidenciaFolha();
    }
    return Fim::Calculado;
}

// ---- The employee's write batch ----

void MotorCalculo::abreLote() { m_lote = std::make_unique<Lote>(m_base); }

void MotorCalculo::confirmaLote()
{
    if (!m_lote) return;
    m_lote->commit();
    m_lote.reset();
}

void MotorCalculo::desfazLote()
{
    if (!m_lote) return;
    m_lote->rollback();
    m_lote.reset();
}

// ---- Item routines ----

bool MotorCalculo::LocalizaItem(const QString& hcodigo)
{
    m_temItem = !hcodigo.isEmpty() && tbHistFP.findKey({{QStringLiteral("HCODIGO"), hcodigo}});
    if (m_temItem) m_item = m_leitor->le();
    return m_temItem;
}

std::optional<QString> MotorCalculo::LocalizaOcorrenciaFixa(const QString& papel, TextosPapel textos)
{
    if (!tbFixaOcor.findKey({{QStringLiteral("FCODIGO"), papel}})) {
        m_temItem = false;
        return std::nullopt;
    }
    const QString item = campo(tbFixaOcor, "FHISTORICO");
    if (!schema::papelConfigurado(item)) {
        if (textos == TextosPapel::Padrao) {
            m_interacao->mensagem(QStringLiteral("Ocorrencia Fixa sem Historico:") + papel);
            m_interacao->mensagem(QStringLiteral("Corrija a Ocorrencia Fixa e Descalcule a Folha"));
        } else {
            m_interacao->mensagem(QStringLiteral("Ocorrencia Fixa sem historico: ") + papel);
            m_interacao->mensagem(QStringLiteral("Corrija a Ocorrencia e Descalcule a Folha"));
        }
    }
    LocalizaItem(item);
    return item;
}

void MotorCalculo::GravaOcorrenciaFolha()
{
    const EstadoFuncionario& f = func();
    if (f.ValorEvento.zero()) return;
    if (!MudaChave(tbOcorrenc, QString())) {
        // As in the events loop: a table left closed ends the run below.
    }
    if (!tbOcorrenc.active()) tbOcorrenc.open();
    const QString ano = estado.ano(), mes = estado.mes();
    const plat::FieldValues chave = {{QStringLiteral("OCORRANO"), ano},
                                     {QStringLiteral("OCORRMES"), mes},
                                     {QStringLiteral("TIPOFOLHA"), estado.TipoFolhaCalculo},
                                     {QStringLiteral("HCODIGO"), f.HcodigoEvento},
                                     {QStringLiteral("CODFUN"), f.CodFunEvento}};
    if (tbOcorrenc.findKey(chave)) {
        // Any row of the key is taken over, a typed one too.
        tbOcorrenc.edit();
    } else {
        tbOcorrenc.insert();
        for (const auto& [nome, valor] : chave) tbOcorrenc.fieldByName(nome).setValue(valor);
    }
    GravaMoedaCampo(tbOcorrenc.fieldByName(QStringLiteral("REFER")), f.ReferEvento);
    tbOcorrenc.fieldByName(QStringLiteral("FLAG")).setAsString(schema::FlagCalculado);
    GravaMoedaCampo(tbOcorrenc.fieldByName(QStringLiteral("VALOR")), f.ValorEvento);
    tbOcorrenc.post();
    registraLinha();
}

void MotorCalculo::registraLinha()
{
    // The guard deleted this employee's records when the employee started: a key is new to the
    // record the first time it is written.
    const EstadoFuncionario& f = func();
    const QString chave = estado.AnoMesFolha + estado.TipoFolhaCalculo + f.CodFunEvento + f.HcodigoEvento;
    if (!m_registradas.insert(chave).second) return;
    plat::Table& r = *m_registro;
    const plat::FieldValues valores = {{QStringLiteral("OCORRANO"), estado.ano()},
                                       {QStringLiteral("OCORRMES"), estado.mes()},
                                       {QStringLiteral("TIPOFOLHA"), estado.TipoFolhaCalculo},
                                       {QStringLiteral("CODFUN"), f.CodFunEvento},
                                       {QStringLiteral("HCODIGO"), f.HcodigoEvento}};
    if (r.findKey(valores)) return;
    r.append();
    for (const auto& [nome, valor] : valores) r.fieldByName(nome).setValue(valor);
    r.post();
}

void MotorCalculo::IncidenciaFolha()
{
    if (!m_temItem) return;
    EstadoFuncionario& f = func();
    AcumulaItem(m_item, f.ReferEvento, f.ValorEvento, f.acum);
}

void MotorCalculo::GravaTotalDescontos()
{
    EstadoFuncionario& f = func();
    f.ValorEvento = f.acum.TotalDescontos;
    if (estado.ModoCalculo == 1) f.ValorEvento += f.acum.Liquido;
    if (const auto item = LocalizaOcorrenciaFixa(schema::papel::TotalDescontos, TextosPapel::Alternativo)) {
        f.HcodigoEvento = *item;
        f.ReferEvento = Moeda();
        GravaOcorrenciaFolha();
    }
}

bool MotorCalculo::GravaPapel(const QString& papel, Moeda valor, Moeda refer, bool acumula, TextosPapel textos)
{
    EstadoFuncionario& f = func();
    f.ValorEvento = valor;
    f.ReferEvento = refer;
    const auto item = LocalizaOcorrenciaFixa(papel, textos);
    if (!item) return false;
    f.HcodigoEvento = *item;
    GravaOcorrenciaFolha();
    if (acumula) IncidenciaFolha();
    return true;
}

void CalculaFuncionarioExterno(const QString& codfun, int modo, InteracaoCalculo* interacao, const QString& baseDados)
{
    MotorCalculo m(interacao, baseDados);
    m.abre();
    m.CodInicial = m.CodFinal = codfun;
    m.estado.ChamadaExterna = true;
    m.estado.ModoCalculo = modo;
    m.estado.SalarioFamilia = false;
    m.executa();
    m.fecha();
}
