// The VDA 4905 schedule reader: records of 128 characters, up to eight
// quantity and date slots per record, and the VDA codes for weekly and
// monthly buckets, backlog and immediate needs.
#include "FechasEDI.h"
#include "LecturaMensajesEDI.h"
#include "MapeoEDI.h"

#include <array>

namespace qvn {

namespace {

constexpr int HuecosVDA = 8;

// Slot i's characters of a Tag.Start1.Length1.Start2.Length2... location; "" where its pair is missing.
QString HuecoVDA(const TUnidadEDI &Registro, const TClaveMapeo &Clave, int Hueco)
{
    // Slot h takes the location's numbers 2h and 2h+1, counted from 0 after the tag: slot 0 reads
    // 0 and 1, slot 3 reads 6 and 7. Starts count from 1, so a start below 1 marks a slot the
    // mapping leaves out.
    const int inicio = Clave.PosicionOpcional(2 * Hueco);
    const int longitud = Clave.PosicionOpcional(2 * Hueco + 1);
    return inicio < 1 || longitud < 0 ? QString() : Registro.Caracteres(inicio, longitud).trimmed();
}

} // namespace

QString TMDOdette::ImportarMensajeVDA(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                      const QString &CodigoCliente)
{
    return LeerMensajes(QStringLiteral("Importendo Mensaje VDA 4905"), AvisoSinCantidadesEDI, &TMDOdette::LeerVDA,
                        CodigoConfiguracionEDI, NombreFicheroMensaje, CodigoCliente);
}

// Walks the records in mapping order, keeping the current article in l and its pending slots in
// the two arrays. A quantity key only fills slots; the date key that follows completes them and
// stores one line per slot. The mapping must therefore give the message date and the quantities
// before the delivery dates.
void TMDOdette::LeerVDA(TLecturaMensajesEDI &lectura)
{
    const QList<TUnidadEDI> registros = RegistrosVDA(lectura.Texto());
    const QList<TClaveMapeo> mapeo = lectura.Mapeo();
    TLineaMensajeEDI l = lectura.LineaInicial();
    std::array<Decimal, HuecosVDA> cantidades;
    std::array<TFechaVDA, HuecosVDA> fechas;
    const auto vaciarHuecos = [&] {
        cantidades.fill(Decimal(0));
        fechas.fill(TFechaVDA());
        l.TipoEntrega.clear();
    };
    AplicarMapeoEDI(
        registros, mapeo, &ValorCaracteresEDI, [&](const TUnidadEDI &registro, const TClaveMapeo &k, const QString &v) {
            const QString &clave = k.Clave;
            const TSeccionMapeo s = k.Seccion;
            const bool lineasCabecera = s == TSeccionMapeo::LineasCabecera;
            const bool pie = s == TSeccionMapeo::LineasPie;
            // The header keys come first because NumeroMensaje commits the previous message and
            // gives l the number its lines are stored under.
            if (s == TSeccionMapeo::Cabecera) {
                lectura.ClaveCabecera(l, clave, v);
            } else if ((lineasCabecera || pie) && TLecturaMensajesEDI::ClaveUltimoEnvio(l, clave, v)) {
                // the last delivery, with the footer's update below
            } else if (lineasCabecera && (clave == u"CodigoAlternativo" || clave == u"CodigoEAN")) {
                (clave == u"CodigoEAN" ? l.CodigoEAN : l.CodigoAlternativo) = v;
                // Slots still waiting for a date belong to the previous article. Without emptying
                // them, its quantities would be stored under the new code at the next date key.
                EmpezarArticuloEDI(l, 0);
                vaciarHuecos();
            } else if (lineasCabecera && clave == u"SuPedido") {
                l.SuPedido = v;
            } else if (lineasCabecera && clave == u"PuntoDescarga") {
                l.PuntoDescarga = v;
            } else if ((lineasCabecera || pie) && clave == u"CantidadTotalSuministrada") {
                l.CantidadTotalSuministrada = CantidadDeTextoEDI(v).Normalized().ToString();
                // The article section's figure carries the article's code in its name, which keeps
                // the figures of several articles apart; the footer's has one fixed name.
                lectura.OtrosDatos(l.NumeroMensaje,
                                   pie ? QStringLiteral("CantidadTotalSuministrada")
                                       : QStringLiteral("CantidadTotalSuministrada ") + l.CodigoAlternativo,
                                   l.CantidadTotalSuministrada);
            } else if (s == TSeccionMapeo::LineasLineas && (clave == u"Cantidad" || clave == u"FechaEntrega")) {
                // A quantity key rewrites all eight slots, so a slot missing from the record
                // becomes zero. Dates are read just for slots with a quantity, relative to the
                // message date.
                for (int h = 0; h < HuecosVDA; ++h) {
                    if (clave == u"Cantidad")
                        cantidades[h] = CantidadDeTextoEDI(HuecoVDA(registro, k, h));
                    else if (!cantidades[h].IsZero())
                        fechas[h] = FechaDeTextoVDA(HuecoVDA(registro, k, h), l.FechaMensaje);
                }
                if (clave == u"Cantidad")
                    l.TipoEntrega.clear();
                bool escrito = false;
                // Quantities 100, 0 and 50 with dates in slots 0 and 2 give two lines; the zero
                // slot is skipped.
                for (int h = 0; h < HuecosVDA; ++h) {
                    if (cantidades[h].IsZero() || fechas[h].Fecha.IsEmpty())
                        continue;
                    l.Cantidad = cantidades[h];
                    l.FechaEntrega = fechas[h].Fecha;
                    l.TipoEntrega = fechas[h].TipoEntrega;
                    lectura.Grabar(l);
                    escrito = true;
                }
                // Once a line is stored all slots are emptied, so the same quantity can't be
                // stored again by a later key. If none was stored, the quantities wait for the
                // next date key.
                if (escrito)
                    vaciarHuecos();
            }
            // Runs after each footer key once part of the last delivery is known, so note, date
            // and quantity may come in any order. The supplied total is left out, as it changes
            // nothing in that delivery.
            if (pie &&
                (l.UltimoAlbaran > 0 || !l.FechaUltimoAlbaran.IsEmpty() || l.CantidadUltimoAlbaran > Decimal(0)) &&
                clave != u"CantidadTotalSuministrada")
                ActualizarUltimoAlbaranEDI(l);
        });
}

} // namespace qvn
