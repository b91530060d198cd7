/*
 * Holds the rules of a quotation while it is edited: header checks and dates, line checks and
 * pricing, and the work that follows a stored or deleted line. Validation of a line leads into its
 * calculation, which copies the fields to a plain structure, has TCalculoLineaOferta work on it
 * and writes the differences back. Some operations come in two steps that share state in members:
 * InsertarLinea leaves a number for NuevaLinea, and PedidosPropagarPrecio leaves a list for
 * PropagarPrecio. Writes made by SQL report failure through their result and mark the open
 * transaction as failed.
 */
#include "ReglasOferta.h"

#include "Oclimodu.h"
#include "RutasAuxiliares.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/entrada/DefectosCliente.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <sales/LineasImpuestoEcologico.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace qvn {

namespace {

Decimal Numero(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// A missing field and a null one both read as zero.
Decimal Numero(const TField *Campo)
{
    return Campo && !Campo->IsNull() ? Campo->AsBCD() : Decimal();
}

// Keeps "no value" apart from zero, which the other conversions merge; a price source needs the
// difference.
std::optional<Decimal> NumeroOpcional(const QVariant &Valor)
{
    return Valor.isValid() && !Valor.isNull() ? Decimal::FromVariant(Valor) : std::nullopt;
}

// A write of the rules; false when it fails, the open transaction then
// marked failed: each caller tells the user what was not done.
bool EscrituraHecha(const QString &Sentencia, const QVariantList &Valores)
{
    try {
        bd::Ejecutar(Sentencia, Valores);
        return true;
    } catch (const sql::SqlError &) {
        MarcarErrorTransaccion();
        return false;
    }
}

// While MotivoGrabacion holds this text, lines are being written on account of a header change,
// and LineaGrabada and LineaEliminada skip their recalculations.
const QString ModificacionCabecera = QStringLiteral("ModificacionCabecera");

// The route documents of the quotation's lines from Desde on take the next
// line's number, highest first: one UPDATE of them all would clash on a key
// still taken, as the engine checks each row. Inside the caller's unit of work.
bool DesplazarDocumentosRuta(int Numero, int Desde)
{
    // The slash closes the number, so quotation 12 matches "12/7" but not "123/7".
    const QString Prefijo = QString::number(Numero) + u'/';
    try {
        for (const QString &Tabla : TablasRutaAuxiliar) {
            QList<int> Documentos;
            for (const QVariantMap &Fila : bd::Filas(QStringLiteral("SELECT DISTINCT NumeroDocumento FROM ") + Tabla +
                                                         QStringLiteral(" WHERE NumeroDocumento LIKE ?"),
                                                     {Prefijo + u'%'})) {
                // What follows the prefix must be a whole number; a document with any other ending
                // keeps its name.
                bool Entero = false;
                const int Linea = Fila.value(QStringLiteral("NumeroDocumento"))
                                      .toString()
                                      .trimmed()
                                      .mid(Prefijo.size())
                                      .toInt(&Entero);
                if (Entero && Linea >= Desde)
                    Documentos << Linea;
            }
            std::sort(Documentos.begin(), Documentos.end(), std::greater<>());
            for (int Linea : Documentos)
                bd::Ejecutar(QStringLiteral("UPDATE ") + Tabla +
                                 QStringLiteral(" SET NumeroDocumento = ? WHERE NumeroDocumento = ?"),
                             {DocumentoLineaOferta(Numero, Linea + 1), DocumentoLineaOferta(Numero, Linea)});
        }
        return true;
    } catch (const std::exception &) {
        MarcarErrorTransaccion();
        return false;
    }
}

} // namespace

TReglasOferta::TReglasOferta(TQVNTable *Cabecera_, TQVNTable *Lineas_) : TReglasDocumentoVenta(Cabecera_, Lineas_)
{}

int TReglasOferta::NumeroOferta() const
{
    return C("NumeroOferta")->AsInteger();
}

int TReglasOferta::Cliente() const
{
    return C("CodigoCliente")->AsInteger();
}

// ---- header ----

bool TReglasOferta::NumeroDeSerie(const QString &Codigo, int &Numero)
{
    // Without the quotations module the answer is -1, meaning no number. The series' payment
    // method and VAT modality stay in members, from which DefectosCliente passes them on.
    return NumeroSerieDocumento(
        Codigo, [](int Serie) { return MDOfertas ? MDOfertas->NuevoNumeroOferta(Serie) : -1; }, Numero, FormaPagoSerie,
        ModalidadIVASerie);
}

// Checks the header and links it to its customer. Outside edit and insert it accepts without
// touching a field. The checks do not stop at the first failure, so the user may get both
// messages.
bool TReglasOferta::ValidacionCabecera(bool AntesDeGrabar)
{
    const TDataSetState Estado = Cabecera->State();
    if (Estado != TDataSetState::dsEdit && Estado != TDataSetState::dsInsert)
        return true;
    bool Valido = true;
    if (Estado == TDataSetState::dsInsert && ModuloDatos) {
        const qint64 Desde = ModuloDatos->CampoParamGenerales(QStringLiteral("RangoOfertasWebDesde")).toLongLong();
        const qint64 Hasta = ModuloDatos->CampoParamGenerales(QStringLiteral("RangoOfertasWebHasta")).toLongLong();
        const qint64 Numero = C("NumeroOferta")->AsLargeInt();
        // Both limits belong to the reserved range: with 5000 to 5999, the numbers 5000 and 5999
        // are refused and 6000 is accepted. Two zeros mean that no range is reserved.
        if ((Desde != 0 || Hasta != 0) && Numero >= Desde && Numero <= Hasta) {
            MensajeAviso(QStringLiteral("No puede utilizar el número de oferta actual porque está reservado para "
                                        "Ofertas Web. Cambie el dato por favor."));
            Valido = false;
        }
    }
    // The customer is demanded only when a new quotation is about to be stored; until then the box
    // may stay empty.
    if (AntesDeGrabar && Estado == TDataSetState::dsInsert && Cliente() == 0) {
        MensajeAviso(QStringLiteral("¡Debe asignar el Código del Cliente!"));
        Valido = false;
    }
    // The pair names a table and a key in it; ValidacionLinea copies it from here to the lines.
    if (Cliente() != 0) {
        C("FKeyNombreTabla")->SetAsString(QStringLiteral("CLIENTE"));
        C("FKeyClaveRegistro")->SetAsString(QString::number(Cliente()));
    }
    return Valido;
}

bool TReglasOferta::DefectosCliente(int CodigoCliente, bool Silencioso)
{
    return AsignarDefectosCliente(Cabecera, CodigoCliente, FormaPagoSerie, ModalidadIVASerie,
                                  QStringLiteral("Aviso de Oferta:"), Silencioso);
}

// Fills the dates that are still null but works the validity out anew at each call, replacing what
// it held. It adds the length of the quotation's month: 15 April plus 30 days gives 15 May, while
// 31 January plus 31 days gives 3 March, or 2 March in a leap year.
void TReglasOferta::FechasOferta()
{
    const QDateTime Hoy(Clock::Today(), QTime(0, 0));
    for (const char *Campo : {"FechaOferta", "FechaSolicitud"})
        if (C(Campo)->IsNull())
            C(Campo)->SetAsDateTime(Hoy);
    const QDateTime Oferta = C("FechaOferta")->AsDateTime();
    C("FechaValidez")->SetAsDateTime(Oferta.addDays(Oferta.date().daysInMonth()));
}

// The lines repeat the header's customer and dates, so a header change must be carried to them.
// This writes to the stored rows directly, using the header values now in the form.
bool TReglasOferta::CopiarCabeceraALineas()
{
    // One statement: every line or none.
    if (EscrituraHecha(QStringLiteral("UPDATE LOFERTA SET CodigoCliente = ?, FechaSolicitud = ?, FechaOferta = ? WHERE "
                                      "NumeroOferta = ?"),
                       {Cliente(), C("FechaSolicitud")->Value(), C("FechaOferta")->Value(), NumeroOferta()}))
        return true;
    MensajeAviso(QStringLiteral("¡Los datos de cabecera no han sido reasignados!"));
    return false;
}

// ---- lines ----

void TReglasOferta::NuevaLinea()
{
    // After InsertarLinea the counter already holds the freed number and must not be recalculated.
    // Otherwise the next number is asked for with a limit just below PrimeraLineaGenerada, where
    // generated lines begin. Without the data module the line is 1.
    if (!EsInsercionLinea)
        ContadorLineas = ModuloDatos ? ModuloDatos->ContadorLinea(Lineas, 1, 1, PrimeraLineaGenerada - 1) : 1;
    // The flag serves for one line; the next new line is numbered normally again.
    EsInsercionLinea = false;
    L("Linea")->SetAsInteger(ContadorLineas);
    L("TipoPrecio")->SetAsString(Calculo().TipoPrecioDefecto());
    L("Estado")->SetAsString(EstadoOferta::Ofertada);
}

// Gathers the sources and parameters that the line calculation needs, so that the calculation
// itself does not depend on the modules. It is built anew for each use and so reflects the modules
// and settings of that moment. A source whose module is absent is left unset.
TCalculoLineaOferta TReglasOferta::Calculo()
{
    TCalculoLineaOferta::TFuentes F;
    if (MDAlmacen) {
        F.PorcentajeIVAVenta = [](int Cliente, const QString &Articulo, const QString &Modalidad) {
            return MDAlmacen->PorcentajeIVAVenta(Cliente, Articulo, Modalidad);
        };
        F.PorcentajeRgoVenta = [](int Cliente, const QString &Articulo, const QString &Modalidad) {
            return MDAlmacen->PorcentajeRgoVenta(Cliente, Articulo, Modalidad);
        };
        F.Especificacion = [](int Cliente, const QString &Articulo) -> std::optional<TEspecificacionOferta> {
            const QVariant Valores = MDAlmacen->MirarEspecificacionCliente(
                Cliente, Articulo, QStringLiteral("Descripcion;DescripcionAmpliada"));
            // No valid answer means that the customer has no specification for the article.
            // Otherwise the texts come in the order in which the fields were asked for.
            if (!Valores.isValid())
                return std::nullopt;
            const QVariantList Lista = Valores.toList();
            return TEspecificacionOferta{Lista.value(0).toString(), Lista.value(1).toString()};
        };
        F.TarifaCliente = [](int Cliente, const QString &Articulo, const QDateTime &Fecha, const Decimal &Cantidad,
                             const Decimal &Cambio) -> std::optional<TTarifaOferta> {
            const QVariant Rango =
                MDAlmacen->MirarEspecificacionRangoCliente(Cliente, Articulo, Fecha, Cantidad, Cambio);
            if (!Rango.isValid() || Rango.isNull())
                return std::nullopt;
            // The four figures are taken by position, so their order must match the members of
            // TTarifaOferta. An entry that is missing from the list reads as zero.
            const QVariantList R = Rango.toList();
            return TTarifaOferta{Numero(R.value(0)), Numero(R.value(1)), Numero(R.value(2)), Numero(R.value(3))};
        };
        F.UltimoPrecioCompra = [](const QString &Articulo) -> std::optional<Decimal> {
            return MDAlmacen->UltimoPrecioCompra(Articulo);
        };
        F.PrecioMedio = [](const QString &Articulo) -> std::optional<Decimal> {
            return MDAlmacen->PrecioMedio(Articulo);
        };
        F.ImporteLinea = [](const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1, const Decimal &Dto2,
                            const Decimal &Dto3, int Moneda) {
            return MDAlmacen->CalculaImporteLinea(Cantidad, Precio, Dto1, Dto2, Dto3, Moneda);
        };
    }
    // An unknown article or a null price gives no value instead of a price of zero.
    F.PrecioStandard = [](const QString &Articulo) {
        return NumeroOpcional(
            bd::Valor(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"), {Articulo}));
    };
    // This hook is filled in RegistrarModulosOfertas and gives the cost from the line's auxiliary
    // route, when it has one.
    F.PrecioCostoUnitario = TMDOfertas::Ganchos().PrecioCostoUnitario;
    F.ElegirProveedor = ElegirProveedor;
    F.ModalidadIVASerie = [](int Numero) {
        return MDFacturacion ? MDFacturacion->CalculaModalidadIVASerie(Numero) : QString();
    };
    if (ModuloDatos) {
        F.DecimalesMoneda = [](int Moneda) { return ModuloDatos->DecimalesMoneda(Moneda); };
        F.DecimalesPrecio = [] { return ModuloDatos->DecimalesPrecio(); };
    }
    // Without the quotations module these parameters keep their defaults.
    TCalculoLineaOferta::TParametros P;
    if (MDOfertas) {
        P.TipoPrecio = MDOfertas->Parametro(QStringLiteral("TipoPrecio"));
        P.Beneficio = Numero(MDOfertas->Parametro(QStringLiteral("Beneficio")));
        P.Series = MDOfertas->Parametro(QStringLiteral("Series")) == u"SI";
    }
    P.IncorporarDAmpliada =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaVenta")) == u"SI";
    return TCalculoLineaOferta(std::move(F), std::move(P));
}

// Checks one field as it is left, or the whole line when the name is empty, and calculates the
// line only if the checks pass. A line that is not being edited is accepted as it stands. It also
// changes fields on the way: article, version, description, VAT, margin and the figures of a
// denied reference.
bool TReglasOferta::ValidacionLinea(const QString &CampoSeleccionado)
{
    if (!LineasEnEdicion())
        return true;
    const bool Todo = CampoSeleccionado.isEmpty();
    const auto Es = [&](const char *Campo) { return Todo || CampoSeleccionado == QLatin1String(Campo); };
    // Each line carries the header's link to the customer, refreshed at every validation.
    L("FKeyNombreTabla")->SetValue(C("FKeyNombreTabla")->Value());
    L("FKeyClaveRegistro")->SetValue(C("FKeyClaveRegistro")->Value());

    const QString Tecleado = L("CodigoArticulo")->AsString().trimmed();
    if (Es("CodigoArticulo") && !Tecleado.isEmpty() && MDAlmacen) {
        QString Articulo;
        // The typed code may be the customer's own; Articulo receives the code to store. It is
        // written only when it differs, because a write marks the field as changed.
        if (MDAlmacen->ExisteCodigoClienteArticulo(Cliente(), Tecleado, Articulo)) {
            if (L("CodigoArticulo")->AsString() != Articulo)
                L("CodigoArticulo")->SetAsString(Articulo);
            // The version is taken from the article only when the user has just changed that
            // field. A check of the whole line must not overwrite a version typed by hand.
            if (!Todo && CamposModificados.contains(QStringLiteral("CodigoArticulo")) && MDAlmacen->ControlVersion())
                L("Version")->SetAsString(
                    bd::Valor(QStringLiteral("SELECT Version FROM ARTICULO WHERE Codigo = ?"), {Articulo})
                        .toString()
                        .trimmed());
            MostrarAviso(QStringLiteral("Aviso de Oferta:"),
                         bd::Valor(QStringLiteral("SELECT TextoAviso FROM ARTICULO WHERE Codigo = ?"), {Articulo})
                             .toString()
                             .trimmed());
        } else if (MDAlmacen->AltaArticulo(Tecleado)) {
            // A description that starts with the reference prefix is kept; any other is replaced
            // by that of the new article.
            if (!L("Descripcion")->AsString().startsWith(PrefijoReferencia))
                L("Descripcion")
                    ->SetAsString(
                        bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {Tecleado})
                            .toString()
                            .trimmed());
            L("PorcentajeIVA")->SetAsBCD(MDAlmacen->PorcentajeIVAVenta(L("CodigoCliente")->AsInteger(), Tecleado, {}));
        } else
            return false;
    }

    // This only warns and the line stays valid. With a minimum of 50, a quantity of 20 gives the
    // message and 50 does not; a minimum of zero means there is none.
    if (Es("Cantidad") && !Numero(L("Cantidad")).IsZero()) {
        const Decimal Minimo =
            Numero(bd::Valor(QStringLiteral("SELECT CantidadMinimaEnvio FROM ARTICULO WHERE Codigo = ?"),
                             {L("CodigoArticulo")->AsString()}));
        if (!Minimo.IsZero() && Numero(L("Cantidad")) < Minimo)
            MensajeAviso(QStringLiteral("La Cantidad introducida es inferior a la Cantidad Mínima de Envio del "
                                        "Artículo ") +
                         L("CodigoArticulo")->AsString());
    }

    // Margins apply only to cost prices.
    if (L("TipoPrecio")->AsString().trimmed() != u"Costo" && !L("CodigoMargen")->AsString().isEmpty())
        L("CodigoMargen")->Clear();
    bool Valido = true;
    const QString Margen = L("CodigoMargen")->AsString().trimmed();
    // Blank and "0" both mean no margin. Any other code must exist in MARGEN, and it is refused if
    // the data module is not there to look it up.
    if (Es("CodigoMargen") && !Margen.isEmpty() && Margen != u"0" &&
        !(ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("MARGEN"), Margen))) {
        MensajeAviso(QStringLiteral("No existe el Margen"));
        Valido = false;
    }

    if (Es("Estado")) {
        // A reason for denial can be typed only while the line is denied.
        L("CodigoMotivoDenegacion")->SetReadOnly(L("Estado")->AsString().trimmed() != EstadoOferta::Denegada);
        // A denied line that holds just a reference has its cost, price and quantity set to zero,
        // before the calculation below reads them.
        if (L("Estado")->AsString().trimmed() == EstadoOferta::Denegada &&
            L("Descripcion")->AsString().startsWith(PrefijoReferencia))
            for (const char *Campo : {"PrecioCosto", "Precio", "Cantidad"})
                L(Campo)->SetAsInteger(0);
    }

    if (!ValorEnListaColumna(CampoSeleccionado))
        Valido = false;
    if (Valido)
        CalculoLineaOferta(CampoSeleccionado);
    return Valido;
}

// Recalculates the line from its fields after CampoSeleccionado changed. It may be called on a
// line that is not being edited, which it then puts into edit. During a data import it does
// nothing, so imported figures stay as they came.
void TReglasOferta::CalculoLineaOferta(const QString &CampoSeleccionado)
{
    if (EsImportacionDatos)
        return;
    if (!LineasEnEdicion())
        Lineas->Edit();
    // Customer and dates are copied from the header before the calculation, so a line does not
    // keep those of an earlier header.
    L("CodigoCliente")->SetAsInteger(Cliente());
    L("FechaOferta")->SetValue(C("FechaOferta")->Value());
    L("FechaSolicitud")->SetValue(C("FechaSolicitud")->Value());

    TLineaOferta Linea;
    Linea.CodigoArticulo = L("CodigoArticulo")->AsString().trimmed();
    Linea.Descripcion = L("Descripcion")->AsString();
    Linea.DescripcionAmpliada = L("DescripcionAmpliada")->AsString();
    Linea.TipoPrecio = L("TipoPrecio")->AsString().trimmed();
    Linea.Estado = L("Estado")->AsString().trimmed();
    Linea.CodigoMargen = L("CodigoMargen")->AsString();
    Linea.CodigoProveedor = L("CodigoProveedor")->AsInteger();
    // This table drives both the reading before the calculation and the writing after it. A new
    // figure added here travels both ways; one left out would be calculated without reaching the
    // field.
    const std::pair<const char *, Decimal TLineaOferta::*> Cifras[] = {
        {"Cantidad", &TLineaOferta::Cantidad},
        {"PrecioCosto", &TLineaOferta::PrecioCosto},
        {"PorcentajeBeneficio", &TLineaOferta::PorcentajeBeneficio},
        {"Precio", &TLineaOferta::Precio},
        {"Dto1", &TLineaOferta::Dto1},
        {"Dto2", &TLineaOferta::Dto2},
        {"Dto3", &TLineaOferta::Dto3},
        {"Importe", &TLineaOferta::Importe},
        {"PorcentajeIVA", &TLineaOferta::PorcentajeIVA},
        {"PorcentajeRgo", &TLineaOferta::PorcentajeRgo},
    };
    for (const auto &[Campo, Miembro] : Cifras)
        Linea.*Miembro = Numero(L(Campo));
    // The values are given by position, so their order must follow the members of
    // TCabeceraLineaOferta.
    const TCabeceraLineaOferta Datos{NumeroOferta(),      L("Linea")->AsInteger(),
                                     Cliente(),           C("CodigoMoneda")->AsInteger(),
                                     Numero(C("Cambio")), C("FechaOferta")->AsDateTime()};

    // The local variable hides the method of the same name, hence this->.
    TCalculoLineaOferta Calculo = this->Calculo();
    Calculo.Calcular(Linea, Datos, CampoSeleccionado, CamposModificados);
    // An empty modality leaves the earlier one in place, except after a change of quantity, when
    // the result is taken even if empty.
    if (!Calculo.ModalidadIVASerie.isEmpty() || CampoSeleccionado == u"Cantidad")
        ModalidadIVASerie = Calculo.ModalidadIVASerie;

    // Only what changed is written back: each write marks its field changed.
    const auto Texto = [&](const char *Campo, const QString &Valor) {
        if (L(Campo)->AsString() != Valor)
            L(Campo)->SetAsString(Valor);
    };
    Texto("Descripcion", Linea.Descripcion);
    Texto("DescripcionAmpliada", Linea.DescripcionAmpliada);
    Texto("TipoPrecio", Linea.TipoPrecio);
    if (L("CodigoProveedor")->AsInteger() != Linea.CodigoProveedor)
        L("CodigoProveedor")->SetAsInteger(Linea.CodigoProveedor);
    // A null figure is written even when the result is zero: null reads as zero, and the
    // comparison alone would leave the field null.
    for (const auto &[Campo, Miembro] : Cifras)
        if (L(Campo)->IsNull() || Numero(L(Campo)) != Linea.*Miembro)
            L(Campo)->SetAsBCD(Linea.*Miembro);
}

// ---- before an edited line is posted ----

std::optional<TReglasOferta::TCambiosRutaLinea> TReglasOferta::CambiosRutaLinea(const TClaveRuta &RutaMostrada)
{
    // Finds out what an edited line means for its auxiliary route and asks the user, without
    // writing anything; EscribirCambiosRutaLinea does that later. It relies on the old field
    // values, so it must run before the post. An empty result means there is nothing to do, and no
    // result means that the user declined and the line should not be stored.
    TCambiosRutaLinea Cambios;
    if (Lineas->State() != TDataSetState::dsEdit)
        return Cambios;
    const auto Cambiado = [this](const char *Campo) {
        return L(Campo)->OldValue().toString().trimmed() != L(Campo)->AsString().trimmed();
    };
    const QString Documento = DocumentoLineaOferta(NumeroOferta(), L("Linea")->AsInteger());
    // The question appears only if the route has margin lines to lose: the query gives a valid
    // value when at least one row exists.
    if (Cambiado("CodigoMargen") &&
        bd::Valor(QStringLiteral("SELECT TOP 1 Linea FROM MARGNAUX WHERE NumeroDocumento = ?"), {Documento})
            .isValid()) {
        QString Respuesta;
        MensajeConfirmacion(QStringLiteral("Al modificar el margen se eliminarán las líneas de márgenes de la ruta "
                                           "auxiliar. ¿Desea continuar?"),
                            QStringLiteral("NO"), Respuesta);
        if (Respuesta != u"SI")
            return std::nullopt;
        Cambios.DocumentoMargenes = Documento;
    }
    const QString Anterior = L("CodigoArticulo")->OldValue().toString().trimmed();
    // The route follows the article change only if the route on display belongs to this very line
    // and to its former article.
    if (Cambiado("CodigoArticulo") && RutaMostrada.NumeroDocumento.trimmed() == Documento &&
        RutaMostrada.CodigoArticulo.trimmed() == Anterior) {
        Cambios.DocumentoRuta = Documento;
        Cambios.Articulo = Anterior;
        Cambios.ArticuloNuevo = L("CodigoArticulo")->AsString().trimmed();
    }
    return Cambios;
}

// Carries out what CambiosRutaLinea collected; a document left empty skips its step. On failure
// the caller's transaction is marked, so the deleted margins are not kept without the rest.
bool TReglasOferta::EscribirCambiosRutaLinea(const TCambiosRutaLinea &Cambios)
{
    try {
        if (!Cambios.DocumentoMargenes.isEmpty())
            bd::Ejecutar(QStringLiteral("DELETE FROM MARGNAUX WHERE NumeroDocumento = ?"), {Cambios.DocumentoMargenes});
        if (!Cambios.DocumentoRuta.isEmpty())
            CambiarArticuloRutas(Cambios.DocumentoRuta, Cambios.Articulo, Cambios.ArticuloNuevo);
        return true;
    } catch (const std::exception &) {
        MarcarErrorTransaccion();
        return false;
    }
}

// ---- after a line changed ----

void TReglasOferta::LineaGrabada()
{
    // Cleared before the early return, so a line stored because of a header change does not leave
    // its changed fields to the next one.
    CamposModificados.clear();
    if (MotivoGrabacion == ModificacionCabecera || !MDOfertas)
        return;
    MDOfertas->AsignaEstadoOferta(NumeroOferta());
    // The ecological tax lines come before freight and weight, because both read the quotation's
    // totals and these should reflect the final set of lines.
    CalculaLineasImpuestoEcologico();
    CalculoPortes();
    CalculoPesoNeto();
}

void TReglasOferta::LineaEliminada(int Linea)
{
    if (MotivoGrabacion == ModificacionCabecera || !MDOfertas)
        return;
    // Deleting a generated line does not generate them again, or the deleted line could come
    // straight back.
    if (Linea < PrimeraLineaGenerada)
        CalculaLineasImpuestoEcologico();
    CalculoPortes();
    CalculoPesoNeto();
    MDOfertas->AsignaEstadoOferta(NumeroOferta());
}

// Answers true when the tax is not in use, as there is nothing to generate. GenerarLineasEco gives
// back an error text, so an empty one means success.
bool TReglasOferta::CalculaLineasImpuestoEcologico()
{
    if (!MDFacturacion || MDFacturacion->Parametro(QStringLiteral("TieneImpuestoEcologico")) != u"SI")
        return true;
    return GenerarLineasEco({QStringLiteral("LOFERTA"), QStringLiteral("NumeroOferta"), NumeroOferta(), Cliente(),
                             C("CodigoMoneda")->AsInteger()})
        .isEmpty();
}

void TReglasOferta::CalculoPortes()
{
    if (!MDOfertas)
        return;
    // The local Numero hides the helper function of that name, which is why the calls below are
    // written qvn::Numero.
    const int Numero = NumeroOferta();
    const QVariantMap Oferta = bd::Fila(
        QStringLiteral("SELECT TipoPortes, ImportePortes, CodigoCliente FROM OFERTA WHERE NumeroOferta = ?"), {Numero});
    if (Oferta.isEmpty())
        return;
    const QVariantMap Cliente =
        bd::Fila(QStringLiteral("SELECT TipoPortes, PortesPagadosDesde FROM CLIENTE WHERE Codigo = ?"),
                 {Oferta[QStringLiteral("CodigoCliente")]});
    QString Tipo = Cliente.value(QStringLiteral("TipoPortes")).toString().trimmed();
    Decimal Umbral = qvn::Numero(Cliente.value(QStringLiteral("PortesPagadosDesde")));
    // Type and threshold are replaced as a pair: a customer without a freight type takes both from
    // the general settings, even if it has a threshold of its own.
    if (Tipo.isEmpty() && ModuloDatos) {
        Tipo = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoPortesVenta")).trimmed();
        Umbral = qvn::Numero(ModuloDatos->CampoParamGenerales(QStringLiteral("PortesPagadosDesdeVenta")));
    }
    Decimal Importe = qvn::Numero(Oferta[QStringLiteral("ImportePortes")]);
    TTotalesOferta Totales;
    MDOfertas->CalculaTotalesOferta(Numero, Totales);
    // Freight becomes paid, with an amount of zero, once the taxable base reaches the threshold.
    // With 300, a base of 300 qualifies and 299.99 does not. A threshold of zero never qualifies
    // by itself.
    if (Tipo == u"Pagados" || (Umbral > Decimal() && Totales.BaseImponible >= Umbral)) {
        Tipo = QStringLiteral("Pagados");
        Importe = Decimal();
    }
    // The row is written only when the type differs from the stored one, which avoids an update
    // after each line.
    if (Tipo == Oferta[QStringLiteral("TipoPortes")].toString().trimmed())
        return;
    if (!EscrituraHecha(QStringLiteral("UPDATE OFERTA SET TipoPortes = ?, ImportePortes = ? WHERE NumeroOferta = ?"),
                        {Tipo, Importe.ToVariant(), Numero}))
        MensajeAviso(QStringLiteral("¡El tipo de portes no ha sido reasignado!"));
}

// Stores the weight from the quotation's totals; a failed write is told to the user and does not
// stop the caller.
void TReglasOferta::CalculoPesoNeto()
{
    if (!MDOfertas)
        return;
    TTotalesOferta Totales;
    MDOfertas->CalculaTotalesOferta(NumeroOferta(), Totales);
    if (!EscrituraHecha(QStringLiteral("UPDATE OFERTA SET PesoNeto = ? WHERE NumeroOferta = ?"),
                        {Totales.TotalPesoNeto.ToVariant(), NumeroOferta()}))
        MensajeAviso(QStringLiteral("¡El peso neto no ha sido calculado!"));
}

// Denies the lines still requested or offered and leaves those in other states, such as accepted
// ones, as they are. The quotation's own state is worked out in the same transaction, so lines and
// header change together or not at all.
bool TReglasOferta::DenegarLineas()
{
    TTransaccion Transaccion;
    if (!Transaccion.Iniciada())
        return false;
    if (!EscrituraHecha(
            QStringLiteral("UPDATE LOFERTA SET Estado = ? WHERE NumeroOferta = ? AND (Estado = ? OR Estado = ?)"),
            {EstadoOferta::Denegada, NumeroOferta(), EstadoOferta::Solicitada, EstadoOferta::Ofertada}) ||
        !MDOfertas || !MDOfertas->AsignaEstadoOferta(NumeroOferta())) {
        Transaccion.Deshacer();
        return false;
    }
    return Transaccion.Finalizar();
}

// Frees the current line's number by moving it and the later lines one place down, together with
// their route documents. An edit in progress is cancelled first. The new line itself is not
// created here: NuevaLinea gives it the freed number.
bool TReglasOferta::InsertarLinea()
{
    if (LineasEnEdicion())
        Lineas->Cancel();
    if (Lineas->IsEmpty() || !ModuloDatos)
        return false;
    const int Linea = L("Linea")->AsInteger();
    // Order lines refer to quotation lines by number, so moving an ordered line would leave its
    // order pointing to another one. Lines before the current one do not move and are not checked.
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroOferta = ? AND LineaOferta >= ?"),
                  {NumeroOferta(), Linea})
            .toLongLong() != 0) {
        MensajeAviso(QStringLiteral("¡No es posible la inserción en la posición actual porque hay líneas de oferta "
                                    "asignadas a pedidos!"));
        return false;
    }
    // The lines move highest first, each key free when it is taken.
    TTransaccion Transaccion;
    if (!Transaccion.Iniciada() || !ModuloDatos->InsertaLineaTablaOK(Lineas, Lineas->GetBookmark()) ||
        !DesplazarDocumentosRuta(NumeroOferta(), Linea)) {
        Transaccion.Deshacer();
        return false;
    }
    if (!Transaccion.Finalizar())
        return false;
    ContadorLineas = Linea;
    EsInsercionLinea = true;
    return true;
}

// ---- the price carried to orders and delivery notes ----

void TReglasOferta::PedidosPropagarPrecio()
{
    // Collects the order lines that came from this quotation line when its price changes. It must
    // run before the post, while the old price can still be compared; PropagarPrecio uses the list
    // afterwards. If the query fails the list stays empty, and the user is not asked.
    ListaPedidosPropagarPrecio.clear();
    if (Lineas->State() != TDataSetState::dsEdit || Numero(L("Precio")->OldValue()) == Numero(L("Precio")))
        return;
    QList<QVariantMap> Filas;
    try {
        Filas = bd::Filas(QStringLiteral("SELECT lp.NumeroRegistro, lp.Linea, lp.Cantidad, lp.Dto1, lp.Dto2, lp.Dto3, "
                                         "p.CodigoMoneda FROM LPEDIDO lp INNER JOIN PEDIDO p ON p.NumeroRegistro = "
                                         "lp.NumeroRegistro WHERE lp.NumeroOferta = ? AND lp.LineaOferta = ?"),
                          {NumeroOferta(), L("Linea")->AsInteger()});
    } catch (const std::exception &) {
        return;
    }
    // Each order line keeps its own quantity, discounts and currency, since its amount is
    // recalculated from them with the new price.
    for (const QVariantMap &Fila : Filas)
        ListaPedidosPropagarPrecio << TLineaPedidoPrecio{
            Fila.value(QStringLiteral("NumeroRegistro")).toInt(), Fila.value(QStringLiteral("Linea")).toInt(),
            Numero(Fila.value(QStringLiteral("Cantidad"))),       Numero(Fila.value(QStringLiteral("Dto1"))),
            Numero(Fila.value(QStringLiteral("Dto2"))),           Numero(Fila.value(QStringLiteral("Dto3"))),
            Fila.value(QStringLiteral("CodigoMoneda")).toInt()};
}

// Offers to carry the new price to the collected order lines and to their delivery note lines not
// yet invoiced. Declining counts as success; false means that the writes failed.
bool TReglasOferta::PropagarPrecio()
{
    if (ListaPedidosPropagarPrecio.isEmpty())
        return true;
    // The list is emptied before the question, so the same price change is not offered twice,
    // whatever the answer.
    const QList<TLineaPedidoPrecio> Pedidos = std::exchange(ListaPedidosPropagarPrecio, {});
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea propagar el precio de la Línea de Oferta a las Líneas de Pedido y "
                                       "Líneas de Albarán (sin facturar) asociadas?"),
                        QStringLiteral("NO"), Respuesta);
    if (Respuesta != u"SI")
        return true;
    const Decimal Precio = Numero(L("Precio"));
    const auto Importe = [&Precio](const Decimal &Cantidad, const Decimal &Dto1, const Decimal &Dto2,
                                   const Decimal &Dto3, int Moneda) {
        return MDAlmacen ? MDAlmacen->CalculaImporteLinea(Cantidad, Precio, Dto1, Dto2, Dto3, Moneda) : Decimal();
    };
    QStringList Facturados;
    const QString Error = ventas::EnUnidadDeTrabajo([&]() -> QString {
        // Starts the list afresh, so a repeated run of this block would not report a delivery note
        // twice.
        Facturados.clear();
        for (const TLineaPedidoPrecio &P : Pedidos) {
            bd::Ejecutar(
                QStringLiteral("UPDATE LPEDIDO SET Precio = ?, Importe = ? WHERE NumeroRegistro = ? AND Linea = ?"),
                {Precio.ToVariant(), Importe(P.Cantidad, P.Dto1, P.Dto2, P.Dto3, P.CodigoMoneda).ToVariant(),
                 P.NumeroRegistro, P.Linea});
            for (const QVariantMap &A :
                 bd::Filas(QStringLiteral("SELECT la.NumeroAlbaran, la.Linea, la.Cantidad, la.Dto1, la.Dto2, la.Dto3, "
                                          "a.CodigoMoneda, la.NumeroFactura FROM LALBARAN la INNER JOIN ALBARAN a ON "
                                          "a.NumeroAlbaran = la.NumeroAlbaran WHERE la.NumeroRegistro = ? AND "
                                          "la.LineaRegistro = ?"),
                           {P.NumeroRegistro, P.Linea})) {
                const QString Albaran = A.value(QStringLiteral("NumeroAlbaran")).toString();
                // An invoice number of 1 or more means that the line is invoiced: its price stays,
                // and the delivery note is noted for the message at the end.
                if (A.value(QStringLiteral("NumeroFactura")).toLongLong() >= 1) {
                    Facturados << Albaran;
                    continue;
                }
                bd::Ejecutar(
                    QStringLiteral("UPDATE LALBARAN SET Precio = ?, Importe = ? WHERE NumeroAlbaran = ? AND Linea = ?"),
                    {Precio.ToVariant(),
                     Importe(Numero(A.value(QStringLiteral("Cantidad"))), Numero(A.value(QStringLiteral("Dto1"))),
                             Numero(A.value(QStringLiteral("Dto2"))), Numero(A.value(QStringLiteral("Dto3"))),
                             A.value(QStringLiteral("CodigoMoneda")).toInt())
                         .ToVariant(),
                     A.value(QStringLiteral("NumeroAlbaran")), A.value(QStringLiteral("Linea"))});
            }
        }
        return {};
    });
    // An empty text means that the unit of work was completed.
    if (!Error.isEmpty()) {
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        return false;
    }
    // Shown after the unit of work has ended, so no message box holds it open while waiting for
    // the user.
    for (const QString &Albaran : Facturados)
        MensajeAviso(QStringLiteral("El Albarán ") + Albaran +
                     QStringLiteral(" está facturado. Su precio no será modificado."));
    return true;
}

} // namespace qvn
