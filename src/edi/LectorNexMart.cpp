// The NexMart order reader: semicolon-separated HDR, POS and FOT records,
// each position stored with its price, discounts and text as a line of a
// closed order.
#include "FechasEDI.h"
#include "LecturaMensajesEDI.h"
#include "MapeoEDI.h"

#include <genew/data/Mensajes.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

// Shares the LeerMensajes frame with the EDIFACT import and differs in the reader it passes.
QString TMDOdette::ImportarMensajeNexMart(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                          const QString &CodigoCliente)
{
    return LeerMensajes(QStringLiteral("Importendo Mensaje EDIFACT"), AvisoSinCantidadesNiFechasEDI,
                        &TMDOdette::LeerNexMart, CodigoConfiguracionEDI, NombreFicheroMensaje, CodigoCliente);
}

// Feeds the records to the mapping one at a time and gathers them in one line record. Header
// values stay in it for the positions that follow, and a position is saved when the next file line
// opens another position or the footer, or when the file ends.
void TMDOdette::LeerNexMart(TLecturaMensajesEDI &lectura)
{
    const QString texto = lectura.Texto();
    const QList<TUnidadEDI> registros = RegistrosNexMart(texto);
    const QList<TClaveMapeo> mapeo = lectura.Mapeo();
    // The Linea of a record is used as an index into this list, so both have to be made from the
    // same text.
    const QStringList lineas = LineasMensajeEDI(texto);
    // Whether a file line starts a position or the footer, its leading quotes and blanks aside.
    const auto abrePosicion = [&](int Linea) {
        const QString linea = lineas.value(Linea);
        qsizetype i = 0;
        // A line beginning "POS"; with its quote is recognised as well, since the characters
        // before the first letter or digit are skipped.
        while (i < linea.size() && !linea[i].isLetterOrNumber())
            ++i;
        return linea.mid(i).startsWith(QLatin1String("POS")) || linea.mid(i).startsWith(QLatin1String("FOT"));
    };
    TLineaMensajeEDI l = lectura.LineaInicial();
    QString central;
    for (const TUnidadEDI &registro : registros) {
        // Starts false for each record, so a header record alone never causes a save.
        bool posicion = false;
        // Passing a single record returns control after each one, which is where the decision to
        // save is taken.
        AplicarMapeoEDI({registro}, mapeo, &ValorCampoEDI,
                        [&](const TUnidadEDI &, const TClaveMapeo &k, const QString &v) {
                            const QString &clave = k.Clave;
                            if (k.Seccion == TSeccionMapeo::Cabecera) {
                                if (lectura.ClaveCabecera(l, clave, v)) {
                                    return;
                                } else if (clave == u"SuPedido") {
                                    l.SuPedido = v;
                                } else if (clave == u"PuntoDescarga") {
                                    l.PuntoDescarga = v;
                                } else if (clave == u"PuntoDescargaCentral") {
                                    // Kept apart from the delivery point itself, because it serves
                                    // only when that one is empty, whichever of the two is read
                                    // first.
                                    central = v;
                                }
                                return;
                            }
                            // Of the sections beyond the header only Lineas is read here.
                            if (k.Seccion != TSeccionMapeo::Lineas)
                                return;
                            posicion = true;
                            if (clave == u"CodigoArticulo")
                                l.CodigoArticulo = v;
                            else if (clave == u"CodigoAlternativo")
                                l.CodigoAlternativo = v;
                            else if (clave == u"CodigoEAN")
                                l.CodigoEAN = v;
                            else if (clave == u"Cantidad")
                                l.Cantidad = CantidadDeTextoEDI(v);
                            else if (clave == u"Precio")
                                l.Precio = CantidadDeTextoEDI(v);
                            else if (clave == u"Descuento1")
                                l.Dto1 = CantidadDeTextoEDI(v);
                            else if (clave == u"Descuento2")
                                l.Dto2 = CantidadDeTextoEDI(v);
                            else if (clave == u"Descuento3")
                                l.Dto3 = CantidadDeTextoEDI(v);
                            else if (clave == u"FechaEntrega")
                                l.FechaEntrega = FechaDeTextoEDI(v);
                            else if (clave == u"DescripcionAmpliada")
                                l.DescripcionAmpliada = v;
                            else
                                posicion = false;
                        });
        // A position is stored once, after its last record has been read whole.
        if (!posicion || (registro.Linea + 1 < lineas.size() && !abrePosicion(registro.Linea + 1)))
            continue;
        // The delivery point sent in the header wins. The central one fills the gap and then
        // remains in the record for the following positions.
        if (l.PuntoDescarga.isEmpty())
            l.PuntoDescarga = central;
        lectura.Grabar(l, true);
        // The next position starts bare: a code it does not send is not the last one's.
        for (QString *texto : {&l.CodigoArticulo, &l.CodigoAlternativo, &l.CodigoEAN, &l.DescripcionAmpliada})
            texto->clear();
        for (Decimal *numero : {&l.Cantidad, &l.Precio, &l.Dto1, &l.Dto2, &l.Dto3})
            *numero = 0;
        l.FechaEntrega = 0;
    }
}

// Stores one position under its message: makes sure the header exists, resolves the article from
// the codes sent, and inserts the line. An article that cannot be resolved brings a warning, but
// the line is stored all the same.
void TMDOdette::GrabarLineaDELINSNexMart(const TLineaMensajeEDI &Linea)
{
    // Comes before the insert so that the line has a header to belong to.
    CabeceraDELINSSiFalta(*this, Linea, QStringLiteral("Pedido Cerrado"));
    const int cliente = ClienteMensajeEDI(Linea.CodigoCliente);
    QString articulo;
    bool encontrado = false;
    // The codes are tried in the order EAN, alternative, article. Empty ones are skipped and the
    // first one found ends the search, so a known EAN decides even if the other codes point
    // elsewhere.
    for (const QString *codigo : {&Linea.CodigoEAN, &Linea.CodigoAlternativo, &Linea.CodigoArticulo})
        if (!encontrado && !codigo->isEmpty())
            encontrado = MDAlmacen->ExisteCodigoClienteArticulo(cliente, *codigo, articulo);
    QString alternativo = Linea.CodigoAlternativo;
    if (!encontrado) {
        // Whatever the failed lookups may have left in the variable must not be stored as the
        // article.
        articulo.clear();
        MensajeAviso(QStringLiteral("No existe el código artículo ") + Linea.CodigoArticulo +
                     QStringLiteral(" ó el código EAN ") + Linea.CodigoEAN +
                     QStringLiteral(" ó el código alternativo ") + Linea.CodigoAlternativo +
                     QStringLiteral(" en el cliente ") + Linea.CodigoCliente);
    } else if (alternativo.isEmpty()) {
        // The message sent no alternative code, so the customer's own specification of the article
        // supplies it. The first entry of the result is used, and an empty result leaves the code
        // empty.
        alternativo = MDAlmacen->MirarEspecificacionCliente(cliente, articulo, QStringLiteral("CodigoAlternativo"))
                          .toList()
                          .value(0)
                          .toString();
    }
    // CodigoArticulo takes the article resolved above and not the code sent in the file.
    // Observaciones keeps the first 40 characters of the long description, so a text of 55 loses
    // its last 15.
    const std::pair<const char *, QVariant> valores[] = {
        {"CodigoDireccionEnvio", TextoOVacio(DireccionEnvioDELINS(Linea.CodigoCliente, Linea.PuntoDescarga))},
        {"SuPedido", TextoOVacio(Linea.SuPedido)},
        {"CodigoAlternativo", TextoOVacio(alternativo)},
        {"CodigoArticulo", TextoOVacio(articulo)},
        {"FechaEntrega", FechaOVacia(Linea.FechaEntrega)},
        {"Cantidad", Linea.Cantidad.ToVariant()},
        {"Precio", Linea.Precio.ToVariant()},
        {"Dto1", Linea.Dto1.ToVariant()},
        {"Dto2", Linea.Dto2.ToVariant()},
        {"Dto3", Linea.Dto3.ToVariant()},
        {"Observaciones", TextoOVacio(Linea.DescripcionAmpliada.left(40))},
    };
    InsertarLineaDELINS(Linea.NumeroMensaje, valores);
}

} // namespace qvn
