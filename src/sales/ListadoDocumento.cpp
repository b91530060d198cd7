/*
 * The base of the document listings, used by a derived form in a fixed order. CrearRangos builds
 * the format box and the range rows and keeps each pair of edits in FRangos; CargarFormatos,
 * FormatoElegido and PonerRangos work on those controls and need them to exist. For a run,
 * MotorImpresion prepares the engine and Imprimir calls the form's own filling function before
 * sending the document to print.
 */
#include "ListadoDocumento.h"

#include "DocumentoVentas.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

QString TextoFecha(const QDate &Valor)
{
    return DateToStr(TDateTime::FromQDate(Valor));
}

} // namespace

const TMetaClass &TFormListadoDocumento::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TFormListadoDocumento"), &TFormListado::StaticMetaClass())
                                       .Property(QStringLiteral("Listando"), &TFormListadoDocumento::Listando);
    return meta;
}

TFormListadoDocumento::TFormListadoDocumento(TComponent *AOwner, const QString &Nombre) : TFormListado(AOwner, Nombre)
{}

TFormListadoDocumento::~TFormListadoDocumento() = default;

// Lays out the rows from the top down, 26 pixels apart from y = 56, and returns the first free y:
// three ranges take 56, 82 and 108 and give 134.
int TFormListadoDocumento::CrearRangos(QWidget *Padre, int Ancho, std::initializer_list<TRangoListado> Rangos)
{
    const auto etiqueta = [&](const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(Padre, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    EditFormatoImpreso = TCajaFormatoImpreso::Crear(*this, Padre, {8, 10, 130, 17}, {150, 8, Ancho, 23});
    etiqueta(QStringLiteral("LabelDesde"), QStringLiteral("Desde"), {150, 36, 90, 17});
    etiqueta(QStringLiteral("LabelHasta"), QStringLiteral("Hasta"), {250, 36, 90, 17});
    int y = 56;
    for (const TRangoListado &r : Rangos) {
        const QString nombre = QString::fromLatin1(r.Nombre);
        etiqueta(QStringLiteral("Label") + nombre, QString::fromUtf8(r.Titulo), {8, y + 2, 140, 17});
        // Each edit is stored through the double pointer of the range, which fills the derived
        // form's own member. Those members must therefore outlive this call.
        for (auto [campo, x, prefijo] : {std::tuple{r.Desde, 150, "Desde"}, std::tuple{r.Hasta, 250, "Hasta"}})
            *campo = Add<TEdit>(Padre, QLatin1String(prefijo) + nombre, {x, y, 90, 21}, [&](TEdit &e) {
                e.SetMaxLength(r.Longitud);
                e.setAlignment(Qt::AlignRight);
            });
        // The pair can only be read here, once the loop above has filled both members. The
        // position in FRangos is the order of the list passed in, and PonerRangos relies on it.
        FRangos.emplace_back(*r.Desde, *r.Hasta);
        y += 26;
    }
    return y;
}

void TFormListadoDocumento::CargarFormatos(const QString &Tipo, const QStringList &TiposEstandar,
                                           const QString &Preseleccionado)
{
    EditFormatoImpreso->Cargar(FormatosImpresoListado(Tipo, TiposEstandar), Preseleccionado);
}

QString TFormListadoDocumento::FormatoElegido() const
{
    return EditFormatoImpreso->Elegido();
}

// Fills the rows by position: 0 is the document, 1 the customer and 2 the date. A form that
// declares its ranges in another order would get the values in the wrong boxes.
bool TFormListadoDocumento::PonerRangos(qint64 DesdeDocumento, qint64 HastaDocumento, qint64 DesdeCliente,
                                        qint64 HastaCliente, const QDate &DesdeFecha, const QDate &HastaFecha)
{
    const int anio = Clock::Today().year();
    // at() throws when fewer than three ranges were created, so the plain indexing further down is
    // within bounds.
    FRangos.at(2).first->SetText(TextoFecha(QDate(anio, 1, 1)));
    FRangos.at(2).second->SetText(TextoFecha(QDate(anio, 12, 31)));
    // Only two zeros mean that there is no preset: 0 to 50 is still taken. On this way out the
    // document and customer boxes keep their text and the dates stay at the current year.
    if (DesdeDocumento == 0 && HastaDocumento == 0)
        return false;
    FRangos[0].first->SetText(QString::number(DesdeDocumento));
    FRangos[0].second->SetText(QString::number(HastaDocumento));
    FRangos[1].first->SetText(QString::number(DesdeCliente));
    FRangos[1].second->SetText(QString::number(HastaCliente));
    FRangos[2].first->SetText(TextoFecha(DesdeFecha));
    FRangos[2].second->SetText(TextoFecha(HastaFecha));
    return true;
}

// Both tables belong to the engine, and the caller owns the engine. If either table cannot be
// made, the engine is released on return and the caller must test for null before filling it.
std::unique_ptr<TfGENELIMP> TFormListadoDocumento::MotorImpresion(const QString &EstructuraCabecera,
                                                                  const QString &EstructuraLineas, const QString &Clave,
                                                                  const QString &Impresora)
{
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    // The index starts with the key that links lines to their header, then orders the lines within
    // it. For a key "NumeroFactura" it reads "NumeroFactura;Linea;LineaMemo".
    motor->LTemporal->SetIndexFieldNames(Clave + QStringLiteral(";Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(Clave);
    if (!CreacionTablaOK(*motor->Temporal, EstructuraCabecera, SesionAplicacion.CodigoUsuario) ||
        !CreacionTablaOK(*motor->LTemporal, EstructuraLineas, SesionAplicacion.CodigoUsuario))
        return nullptr;
    motor->ImpresoraIncondicional = Impresora;
    return motor;
}

void TFormListadoDocumento::Imprimir(TfGENELIMP &Motor, const std::function<void()> &Rellenar)
{
    // Cleared before the filling starts, since a cancel left over from an earlier run would
    // otherwise stop this one from printing.
    ListadoCancelado = false;
    try {
        // Only SQL errors are turned into a message here; any other exception goes on to the
        // caller, and in both cases nothing is printed.
        Rellenar();
    } catch (const sql::SqlError &E) {
        MensajeAviso(QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ") + E.text());
        return;
    }
    // The flag is read after the filling, which is when a cancel can have set it; the rows already
    // filled are then left unprinted.
    if (!ListadoCancelado)
        Motor.ImprimirDocumento();
}

} // namespace qvn
