/*
 * Turns pending lines of supplier requests into lines of an offer. TSeleccionSolicitudes loads the
 * candidates and keeps which are marked, with what quantity and what state each request line will
 * get; its Elegidas list is what ImportarSolicitudes takes. The import creates or checks the offer
 * header, writes line by line in separate transactions, and finally has MDOfProveedor set the
 * state of the requests and the offer. A separate query at the end lists order units that no
 * purchase order line names as its destination.
 */
#include "ImportacionSolicitudes.h"

#include "MDOfProveedor.h"
#include "ReglasOfertaProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <platform/base/TComponent.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Null or unconvertible values become a default Decimal, so missing prices and rates can enter
// calculations without a test at each use.
Decimal CifraSolicitud(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// A null date becomes a default TDateTime, which callers recognise through IsEmpty.
TDateTime FechaSolicitud(const QVariant &Valor)
{
    return Valor.isValid() && !Valor.isNull() ? TDateTime::FromQDateTime(Valor.toDateTime()) : TDateTime();
}

// The value at Indice of a lookup's list; invalid when there is none.
QVariant ValorRango(const QVariant &Lista, int Indice)
{
    // A value that is not a list converts to an empty one, so short and missing lists both end as
    // an invalid value.
    const QVariantList L = Lista.toList();
    return Indice < L.size() ? L[Indice] : QVariant();
}

// A new offer's header from the request and the supplier's defaults, saved.
bool CabeceraDesdeSolicitud(const TImportacionSolicitudes &I, int NumeroSolicitud)
{
    const QVariantMap S =
        bd::Fila(QStringLiteral("SELECT * FROM SOLICTD WHERE NumeroSolicitud = ?"), {NumeroSolicitud});
    // Leaves before any table is opened, so an unknown request creates no offer.
    if (S.isEmpty())
        return false;
    // Owns both tables and frees them on every way out. It is declared before the rules object,
    // which is therefore destroyed first, while the tables it was given still exist.
    TComponent dueno;
    auto *cabecera = new TQVNTable(&dueno);
    cabecera->SetDatabaseName(AliasDatabase);
    cabecera->SetTableName(QStringLiteral("OFERTAP"));
    auto *lineas = new TQVNTable(&dueno);
    lineas->SetDatabaseName(AliasDatabase);
    lineas->SetTableName(QStringLiteral("LOFERTAP"));
    cabecera->Open();
    TReglasOfertaProveedor reglas(cabecera, lineas);
    reglas.FormaPagoSerie = I.FormaPagoSerie;
    // Skips null values, so a blank column in the request cannot wipe out a default that is
    // already in the record.
    const auto Poner = [&](const char *Campo, const QVariant &Valor) {
        if (Valor.isValid() && !Valor.isNull())
            cabecera->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
    };
    const auto De = [&S](const char *Campo) { return S.value(QString::fromLatin1(Campo)); };
    cabecera->Append();
    Poner("NumeroOferta", I.NumeroOferta);
    Poner("Fecha", I.FechaRecepcion.ToQDateTime());
    if (!I.FechaValidez.IsEmpty())
        Poner("FechaValidez", I.FechaValidez.ToQDateTime());
    Poner("EstadoGlobal", EstadoOfProveedor::Ofertada);
    for (const char *campo :
         {"CodigoProveedor", "NuestraReferencia", "CodigoTransporte", "TipoPortes", "CodigoDireccionRecepcion"})
        Poner(campo, De(campo));
    // A nonzero payment method from the series wins over the one in the request.
    Poner("CodigoFPago", I.FormaPagoSerie != 0 ? QVariant(I.FormaPagoSerie) : De("CodigoFPago"));
    // The supplier's defaults, then the request's own name and addresses over them.
    if (reglas.DefectosProveedor(De("CodigoProveedor").toInt(), true))
        for (const char *campo : {"Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia",
                                  "Pais", "CodigoDireccionRecepcion"})
            Poner(campo, De(campo));
    // The header must be saved here because ImportarSolicitudes reads it back from OFERTAP by its
    // number.
    cabecera->Post();
    return true;
}

} // namespace

// ---- picking ----

void TSeleccionSolicitudes::Cargar(int CodigoProveedor, const QString &NuestraReferencia)
{
    // Earlier lines and marks are dropped first, even when the call then loads nothing.
    Lineas.clear();
    solicitudesMarcadas_.clear();
    QString condicion = QStringLiteral("S.EstadoGlobal = ? AND L.Estado = ?");
    QVariantList valores{EstadoOfProveedor::Pendiente, EstadoOfProveedor::Pendiente};
    // Each condition and its value are added together, because the placeholders are matched by
    // position.
    if (!NuestraReferencia.isEmpty()) {
        condicion += QStringLiteral(" AND S.NuestraReferencia = ?");
        valores << NuestraReferencia;
    }
    if (CodigoProveedor != 0) {
        condicion += QStringLiteral(" AND S.CodigoProveedor = ?");
        valores << CodigoProveedor;
    }
    // With neither a reference nor a supplier the list stays empty instead of showing all pending
    // requests.
    if (NuestraReferencia.isEmpty() && CodigoProveedor == 0)
        return;
    for (const QVariantMap &f :
         bd::Filas(QStringLiteral("SELECT L.NumeroSolicitud, L.Linea, L.CodigoArticulo, L.Descripcion, L.FechaEntrega "
                                  "FROM SOLICTD S JOIN LSOLICTD L ON L.NumeroSolicitud = S.NumeroSolicitud WHERE ") +
                       condicion + QStringLiteral(" ORDER BY L.NumeroSolicitud, L.Linea"),
                   valores)) {
        TLineaSolicitudElegible l;
        l.NumeroSolicitud = f.value(QStringLiteral("NumeroSolicitud")).toInt();
        l.Linea = f.value(QStringLiteral("Linea")).toInt();
        l.CodigoArticulo = f.value(QStringLiteral("CodigoArticulo")).toString();
        l.Descripcion = f.value(QStringLiteral("Descripcion")).toString();
        l.FechaEntrega = FechaSolicitud(f.value(QStringLiteral("FechaEntrega")));
        l.Estado = EstadoOfProveedor::Pendiente;
        // The proposed quantity is what is still to be received, so marking a line unchanged takes
        // all of it.
        if (MDOfProveedor) {
            l.Cantidad = MDOfProveedor->CantidadPteRecibirSolicitud(l.NumeroSolicitud, l.Linea);
            l.CantidadRecibida = MDOfProveedor->CantidadRecibidaSolicitud(l.NumeroSolicitud, l.Linea);
        }
        Lineas << l;
    }
}

// A marked line ends its request line when the quantity covers what is outstanding. With 100
// outstanding, 100 or 120 gives Terminada and 60 leaves Pendiente; unmarking goes back to
// Pendiente. The import later stores this state in LSOLICTD.
void TSeleccionSolicitudes::Marcar(TLineaSolicitudElegible &Linea, bool Marcada)
{
    Linea.Seleccionada = Marcada;
    Linea.Estado = EstadoOfProveedor::Pendiente;
    if (Marcada && MDOfProveedor &&
        Linea.Cantidad >= MDOfProveedor->CantidadPteRecibirSolicitud(Linea.NumeroSolicitud, Linea.Linea))
        Linea.Estado = EstadoOfProveedor::Terminada;
}

// The switch follows the remembered set of requests, not the marks on the lines. If one of three
// lines was marked by hand, the first call marks the other two and the second call unmarks all
// three.
void TSeleccionSolicitudes::MarcarSolicitud(int NumeroSolicitud)
{
    const bool marcar = !solicitudesMarcadas_.contains(NumeroSolicitud);
    if (marcar)
        solicitudesMarcadas_.insert(NumeroSolicitud);
    else
        solicitudesMarcadas_.remove(NumeroSolicitud);
    for (TLineaSolicitudElegible &l : Lineas)
        if (l.NumeroSolicitud == NumeroSolicitud && l.Seleccionada != marcar)
            Marcar(l, marcar);
}

void TSeleccionSolicitudes::MarcarLinea(int Indice)
{
    if (Indice >= 0 && Indice < Lineas.size())
        Marcar(Lineas[Indice], !Lineas[Indice].Seleccionada);
}

// A marked line is marked again so that its state is recomputed for the new quantity; an unmarked
// one gets its state when it is marked.
void TSeleccionSolicitudes::CambiarCantidad(int Indice, const Decimal &Cantidad)
{
    if (Indice < 0 || Indice >= Lineas.size())
        return;
    Lineas[Indice].Cantidad = Cantidad;
    if (Lineas[Indice].Seleccionada)
        Marcar(Lineas[Indice], true);
}

QList<TLineaSolicitudElegible> TSeleccionSolicitudes::Elegidas() const
{
    QList<TLineaSolicitudElegible> elegidas;
    for (const TLineaSolicitudElegible &l : Lineas)
        if (l.Seleccionada)
            elegidas << l;
    return elegidas;
}

// ---- import ----

bool RecibidaFueraDePlazo(const QList<TLineaSolicitudElegible> &Elegidas, const TDateTime &FechaRecepcion)
{
    // The deadline is that of the first chosen line's request, and whole days are compared: with a
    // limit on 10 March, a reception at any hour of that day is in time and one on 11 March is
    // late. A request without a deadline is never late.
    if (Elegidas.isEmpty())
        return false;
    const TDateTime limite =
        FechaSolicitud(bd::Valor(QStringLiteral("SELECT FechaLimite FROM SOLICTD WHERE NumeroSolicitud = ?"),
                                 {Elegidas.first().NumeroSolicitud}));
    return !limite.IsEmpty() && limite.ToQDate() < FechaRecepcion.ToQDate();
}

// Returns the number of offer lines committed, which can be lower than the number chosen. A line
// that fails is left out and the following ones are still tried.
int ImportarSolicitudes(const TImportacionSolicitudes &I, const QList<TLineaSolicitudElegible> &Elegidas)
{
    if (Elegidas.isEmpty() || !MDOfProveedor || !MDAlmacen)
        return 0;
    const int primera = Elegidas.first().NumeroSolicitud;
    // The first chosen line's request stands for all of them: it supplies a new header, or the
    // supplier that must match an existing offer.
    if (I.NuevaOferta) {
        if (!CabeceraDesdeSolicitud(I, primera))
            return 0;
    } else if (bd::Valor(QStringLiteral("SELECT CodigoProveedor FROM SOLICTD WHERE NumeroSolicitud = ?"), {primera})
                   .toInt() !=
               bd::Valor(QStringLiteral("SELECT CodigoProveedor FROM OFERTAP WHERE NumeroOferta = ?"), {I.NumeroOferta})
                   .toInt()) {
        MensajeAviso(QStringLiteral("¡El Código de Proveedor debe ser igual al del registro existente!"));
        return 0;
    }
    // Read back from the table so that new and existing offers follow the same path, including
    // values the supplier's defaults put in a new header.
    const QVariantMap O = bd::Fila(QStringLiteral("SELECT * FROM OFERTAP WHERE NumeroOferta = ?"), {I.NumeroOferta});
    if (O.isEmpty())
        return 0;
    const int proveedor = O.value(QStringLiteral("CodigoProveedor")).toInt();
    const Decimal cambio = CifraSolicitud(O.value(QStringLiteral("Cambio")));
    int escritas = 0;
    QList<int> solicitudes;
    for (const TLineaSolicitudElegible &e : Elegidas) {
        // Noted before the line is looked up, so a request's state is refreshed even if its line
        // is no longer found.
        if (!solicitudes.contains(e.NumeroSolicitud))
            solicitudes << e.NumeroSolicitud;
        const QVariantMap S = bd::Fila(QStringLiteral("SELECT * FROM LSOLICTD WHERE NumeroSolicitud = ? AND Linea = ?"),
                                       {e.NumeroSolicitud, e.Linea});
        if (S.isEmpty())
            continue;
        const QString articulo = S.value(QStringLiteral("CodigoArticulo")).toString().trimmed();
        Decimal precio, dto1, dto2, dto3;
        // The price and three discounts come, in that order, from the supplier's agreement for
        // this quantity on the offer's date. With no agreement they stay at their defaults and the
        // line is still imported.
        const QVariant rango = MDAlmacen->MirarEspecificacionRangoProveedor(
            proveedor, articulo, O.value(QStringLiteral("Fecha")).toDateTime(), e.Cantidad, cambio);
        if (rango.isValid() && !rango.isNull()) {
            precio = CifraSolicitud(ValorRango(rango, 0));
            dto1 = CifraSolicitud(ValorRango(rango, 1));
            dto2 = CifraSolicitud(ValorRango(rango, 2));
            dto3 = CifraSolicitud(ValorRango(rango, 3));
        }
        const QVariant cantidad2 =
            MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra"))
                ? MDAlmacen->ConvertirCantidad(e.Cantidad, articulo, QStringLiteral("CompraAMedida")).ToVariant()
                : S.value(QStringLiteral("Cantidad2"));
        // The offer line and the request line's new state stand or fall together.
        TTransaccion transaccion;
        try {
            if (!transaccion.Iniciada())
                throw std::runtime_error("sin transacción");
            // MAX over an offer without lines is null, which converts to 0, so numbering starts at
            // 1; with a highest line of 7 the next is 8. Asked again for each line because the
            // previous turn may have added one.
            const int linea =
                bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LOFERTAP WHERE NumeroOferta = ?"), {I.NumeroOferta})
                    .toInt() +
                1;
            // Texts, version and delivery date are copied inside the database from the request
            // line, and the rest is bound. The values follow the placeholders by position, so
            // columns, placeholders and values must change together.
            bd::Ejecutar(QStringLiteral(
                             "INSERT INTO LOFERTAP (NumeroOferta, Linea, CodigoArticulo, Version, FechaEntrega, "
                             "Descripcion, DescripcionAmpliada, UnidadMedida, Destino, CodigoProveedor, Cantidad, "
                             "Cantidad2, FechaOferta, FechaValidez, NuestraReferencia, Precio, Dto1, Dto2, Dto3, "
                             "Importe, PorcentajeIVA, PorcentajeRgo, Estado, NumeroSolicitud, LineaSolicitud) "
                             "SELECT ?, ?, CodigoArticulo, Version, FechaEntrega, Descripcion, DescripcionAmpliada, "
                             "UnidadMedida, Destino, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NumeroSolicitud, Linea "
                             "FROM LSOLICTD WHERE NumeroSolicitud = ? AND Linea = ?"),
                         {I.NumeroOferta, linea, proveedor, e.Cantidad.ToVariant(), cantidad2,
                          O.value(QStringLiteral("Fecha")), O.value(QStringLiteral("FechaValidez")),
                          O.value(QStringLiteral("NuestraReferencia")).toString().left(20), precio.ToVariant(),
                          dto1.ToVariant(), dto2.ToVariant(), dto3.ToVariant(),
                          MDAlmacen
                              ->CalculaImporteLinea(e.Cantidad, precio, dto1, dto2, dto3,
                                                    O.value(QStringLiteral("CodigoMoneda")).toInt())
                              .ToVariant(),
                          MDAlmacen->PorcentajeIVACompra(proveedor, articulo, I.ModalidadIVASerie).ToVariant(),
                          MDAlmacen->PorcentajeRgoCompra(proveedor, articulo, I.ModalidadIVASerie).ToVariant(),
                          EstadoOfProveedor::Ofertada, e.NumeroSolicitud, e.Linea});
            bd::Ejecutar(QStringLiteral("UPDATE LSOLICTD SET Estado = ? WHERE NumeroSolicitud = ? AND Linea = ?"),
                         {e.Estado, e.NumeroSolicitud, e.Linea});
            // A commit that fails is not counted, and the loop goes on to the next line.
            if (!transaccion.Finalizar())
                continue;
            ++escritas;
        } catch (const std::exception &) {
            transaccion.Deshacer();
            MensajeAviso(QStringLiteral("¡ El registro ya existe !"));
        }
    }
    // Done after the loop, when the line states are already stored, and once per request however
    // many of its lines were chosen.
    for (int solicitud : solicitudes)
        MDOfProveedor->AsignaEstadoSolicitud(solicitud);
    MDOfProveedor->AsignaEstadoOferta(I.NumeroOferta);
    return escritas;
}

// Modo UC reads UDADCOM with article codes; any other value reads UDADEXT with operation codes.
// Modo also starts the destination compared with LPEDIDOC: unit 4 of order 123 is looked for as
// UC:123/4. Only orders in state Abierta are listed.
QStringList UnidadesOrdenSinPedido(const QString &Modo)
{
    const bool comerciales = Modo == u"UC";
    QStringList filas;
    // A NULL destination would make NOT IN answer nothing at all.
    bd::Recorrer(
        QStringLiteral("SELECT U.NumeroOrden, U.Unidad, U.") +
            (comerciales ? QStringLiteral("CodigoArticulo") : QStringLiteral("CodigoOperacion")) +
            QStringLiteral(", U.Descripcion, U.Cantidad, U.CodigoProveedor FROM ") +
            (comerciales ? QStringLiteral("UDADCOM") : QStringLiteral("UDADEXT")) +
            QStringLiteral(" U JOIN ORDENF O ON O.NumeroOrden = U.NumeroOrden WHERE O.Situacion = ? AND ? + "
                           "CAST(U.NumeroOrden AS VARCHAR(8)) + '/' + U.Unidad NOT IN (SELECT Destino FROM LPEDIDOC "
                           "WHERE Destino IS NOT NULL) ORDER BY U.NumeroOrden, U.Unidad"),
        {QStringLiteral("Abierta"), Modo + u':'},
        [&filas](const sql::Statement &F) {
            // The 6 must match the number of selected columns. A null gives an empty text between
            // the bars, so the fields keep their positions.
            QStringList campos;
            for (int i = 0; i < 6; ++i)
                campos << F.Value(i).toString();
            filas << campos.join(u'|');
        },
        bd::SiHayTabla());
    return filas;
}

} // namespace qvn
