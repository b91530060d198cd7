/*
 * Prints the non-conformity reports within a range of numbers and a range of dates. On creation
 * the form proposes the current year, or the range another program left in shared variables, which
 * it then uses up. Listing checks the four limits and the format, turns the texts into typed
 * ranges, fills the engine's temporary table and prints it unless the user cancelled meanwhile.
 */
#include "Calildnc.h"

#include <quality/ListadoNoConformidades.h>
#include <quality/ParametrosListadosCalidad.h>

#include <genew/data/FuncionesValores.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// Built on the first call and shared by all instances, with the two handlers registered by name.
const TMetaClass &TfCALILDNC::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCALILDNC"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfCALILDNC::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfCALILDNC::pbListarClick);
    return meta;
}

TfCALILDNC::TfCALILDNC(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fCALILDNC"), QStringLiteral("No Conformidad"))
{
    SetCaption(QStringLiteral("Listado de Informes de No Conformidad"));
    SetClientSize(440, 220);
    EtiquetaParametro("LabelDesde", "Desde", {140, 40, 140, 17});
    EtiquetaParametro("LabelHasta", "Hasta", {290, 40, 140, 17});
    EtiquetaParametro("LabelNumeroInforme", "Nº Informe", {8, 62, 130, 17});
    // The defaults 0 and 999999999 span every number that fits the nine characters of the field.
    DesdeNumeroInforme = EditParametro("DesdeNumeroInforme", {140, 58, 140, 23}, 9, QStringLiteral("0"));
    HastaNumeroInforme = EditParametro("HastaNumeroInforme", {290, 58, 140, 23}, 9, QStringLiteral("999999999"));
    EtiquetaParametro("LabelFecha", "Fecha", {8, 88, 130, 17});
    DesdeFecha = EditParametro("DesdeFecha", {140, 84, 140, 23}, 10, {});
    HastaFecha = EditParametro("HastaFecha", {290, 84, 140, 23}, 10, {});
    ColocarVisualizacionPrevia(120);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfCALILDNC::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // The year is written with two digits: in 2025 the range proposed is 1/1/25 to 31/12/25.
    const QString anio = QString::number(Clock::Today().year() % 100);
    DesdeFecha->SetText(QStringLiteral("1/1/") + anio);
    HastaFecha->SetText(QStringLiteral("31/12/") + anio);
    // A limit counts as given when it is neither empty nor "0". One of the two is enough, and then
    // all four presets replace the defaults, dates included.
    const auto dado = [](const QString &Parametro) { return !Parametro.isEmpty() && Parametro != u"0"; };
    if (!dado(InformeNCDesde) && !dado(InformeNCHasta))
        return;
    DesdeNumeroInforme->SetText(InformeNCDesde);
    HastaNumeroInforme->SetText(InformeNCHasta);
    DesdeFecha->SetText(FechaInformeNCDesde);
    HastaFecha->SetText(FechaInformeNCHasta);
    // Used once: with both numbers back at "0", the next opening proposes the defaults again. The
    // preset dates need no reset, as they are read only when a number is given.
    InformeNCDesde = InformeNCHasta = QStringLiteral("0");
}

bool TfCALILDNC::ParametrosCorrectos()
{
    // Evaluated first and on its own, so the format is checked even when a limit is wrong. The
    // chain below stops at the first limit that fails.
    const bool formato = !FormatoDefinido().isEmpty();
    return EsEnteroValido(DesdeNumeroInforme->Text(), QStringLiteral("Desde Número Informe")) &&
           EsEnteroValido(HastaNumeroInforme->Text(), QStringLiteral("Hasta Número Informe")) &&
           EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
           EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha")) && formato;
}

void TfCALILDNC::pbListarClick(TComponent *)
{
    // Listando comes first, so a second click during a listing does not even run the checks.
    if (Listando() || !ParametrosCorrectos())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    const auto motor = MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraNoConformidades(), {});
    if (!motor)
        return;
    ListadoCancelado = false;
    TRangosNoConformidad rangos;
    // The conversions have no error handling of their own: they rely on ParametrosCorrectos having
    // accepted these same texts.
    rangos.DesdeInforme = DesdeNumeroInforme->Text().trimmed().toLongLong();
    rangos.HastaInforme = HastaNumeroInforme->Text().trimmed().toLongLong();
    rangos.DesdeFecha = TextoAFechaHora(DesdeFecha->Text()).ToQDate();
    rangos.HastaFecha = TextoAFechaHora(HastaFecha->Text()).ToQDate();
    // The callback lets the filling see a cancellation while it runs. The flag is tested again
    // below so that a partly filled table is not printed.
    RellenarListadoNoConformidades(*motor->Temporal, rangos, [] { return ListadoCancelado; });
    if (!ListadoCancelado)
        motor->ImprimirDocumento();
}

} // namespace qvn
