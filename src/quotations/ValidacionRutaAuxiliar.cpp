/*
 * Checks the rows of an auxiliary route held in data sets and completes them in place from the
 * master tables. A failed check shows its warning and the rest still run, so one call can warn
 * several times before it returns false. The caller loads Anterior first, because Cambiado
 * compares the row with it to decide whether descriptions, prices and amounts are replaced. With
 * an empty Campo all the rules run but the fills tied to leaving a column do not; with a column
 * name that rule runs, and may write other columns that are then checked too.
 */
#include "ValidacionRutaAuxiliar.h"

#include "CosteRutaAuxiliar.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/data/Tiempos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>

namespace qvn {

namespace {

// The row of a master by its code; empty when missing or unreadable.
QVariantMap Maestro(const QString &Tabla, const QVariant &Codigo)
{
    // Tabla goes into the statement as text, so pass it only fixed table names; Codigo is bound. A
    // read that throws gives the same empty map as a missing row, so callers report both as a code
    // that does not exist.
    try {
        return bd::Fila(QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" WHERE Codigo = ?"), {Codigo});
    } catch (const std::exception &) {
        return {};
    }
}

QString Texto(TDataSet *Fila, const QString &Campo)
{
    // A row without the column reads as empty text, which lets the same rules run over data sets
    // with different columns.
    const TField *campo = Fila->FindField(Campo);
    return campo ? campo->AsString().trimmed() : QString();
}

void Asignar(TDataSet *Fila, const QString &Campo, const QVariant &Valor)
{
    // A column the row does not have is skipped without a warning; an error from SetValue still
    // reaches the caller.
    if (TField *campo = Fila->FindField(Campo))
        campo->SetValue(Valor);
}

Decimal Numero(TDataSet *Fila, const QString &Campo)
{
    // A missing or null column gives a default Decimal instead of an error.
    const TField *campo = Fila->FindField(Campo);
    return campo && !campo->IsNull() ? campo->AsBCD() : Decimal();
}

// The codes of a memo, one a non-empty line.
QStringList CodigosLista(const QString &Memo)
{
    QStringList codigos;
    // A run of line breaks counts as one separator and blank lines are dropped: "A1\r\n\r\n B2 "
    // gives A1 and B2.
    for (const QString &linea : Memo.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!linea.trimmed().isEmpty())
            codigos << linea.trimmed();
    return codigos;
}

// Every code of a memo is a row of the master.
bool CodigosExisten(const QString &Memo, const QString &Tabla, const QString &Mensaje)
{
    bool correcto = true;
    // The loop does not stop at the first unknown code, so each one gets its own warning. Mensaje
    // is only the beginning of the text: the code and "!" are added to it. An empty memo is
    // correct.
    for (const QString &codigo : CodigosLista(Memo)) {
        if (Maestro(Tabla, codigo).isEmpty()) {
            MensajeAviso(Mensaje + codigo + QStringLiteral("!"));
            correcto = false;
        }
    }
    return correcto;
}

} // namespace

TParametrosProduccion ParametrosProduccion()
{
    TParametrosProduccion parametros;
    QVariantMap fila;
    try {
        // If the read throws, fila stays empty and the lines below leave the default step and
        // empty texts, so opening a route does not depend on this table.
        fila = bd::Fila(QStringLiteral("SELECT TOP 1 * FROM PARAPROD"), {}, bd::SiHayTabla());
    } catch (const std::exception &) {
    }
    // A missing or unreadable value converts to 0 and fails this test, which keeps the step of 10
    // set in the structure.
    if (const int paso = fila.value(QStringLiteral("IntervaloSecuencia")).toInt(); paso >= 1)
        parametros.IntervaloSecuencia = paso;
    parametros.UnidadTiempo = fila.value(QStringLiteral("UnidadTiempo")).toString().trimmed();
    parametros.OperacionCronometrada = fila.value(QStringLiteral("OperacionCronometrada")).toString().trimmed();
    parametros.OperacionPERT = fila.value(QStringLiteral("OperacionPERT")).toString().trimmed();
    parametros.DescuentoManual = fila.value(QStringLiteral("DescuentoManual")).toString().trimmed();
    parametros.UtilizarSoloRutaStd = fila.value(QStringLiteral("UtilizarSoloRutaStd")).toString().trimmed();
    return parametros;
}

Decimal ConvertirTiempo(const QString &Modo, const Decimal &Valor)
{
    if (Modo == u"Sexagesimal")
        return HorasSexagesimalesADecimales(Valor);
    // 90 gives 1.5. Three decimals lose a little: 50 becomes 0.833, which is 49.98 minutes when
    // turned back.
    if (Modo == u"Minutos")
        return Valor.Divided(Decimal(60), 3).Normalized();
    return Valor;
}

QString PrimerCodigoLista(const QString &Lista)
{
    // Blank lines do not count, so a single code followed by an empty line shows without the dots.
    // value(0) gives empty text for an empty list, where first() could not be called.
    const QStringList codigos = CodigosLista(Lista);
    return codigos.size() > 1 ? codigos.first() + QStringLiteral("...") : codigos.value(0);
}

bool ValorDeLista(const QString &Valor, const QStringList &Items, const QString &Titulo)
{
    // The match is exact, including case and spaces, and an empty value is refused unless the list
    // holds an empty item.
    if (Items.contains(Valor))
        return true;
    MensajeAviso(QStringLiteral("¡ El valor \"") + Valor + QStringLiteral("\" de la columna \"") + Titulo +
                 QStringLiteral("\" no es correcto !"));
    return false;
}

bool TValidacionRuta::Cambiado(TDataSet *Fila, const QString &Campo) const
{
    const TField *campo = Fila->FindField(Campo);
    if (!campo)
        return false;
    // When both sides read as numbers they are compared as numbers, so 10 against 10.00 is no
    // change; otherwise the trimmed texts are compared. With Anterior empty, as in a new row, any
    // non-empty text counts as changed.
    const QVariant antes = Anterior.value(Campo);
    const auto numero = Decimal::FromVariant(campo->Value()), numeroAntes = Decimal::FromVariant(antes);
    if (numero && numeroAntes)
        return *numero != *numeroAntes;
    return campo->AsString().trimmed() != antes.toString().trimmed();
}

bool TValidacionRuta::ValidarCabecera(TDataSet *Cabecera)
{
    bool correcto = true;
    const QString documento = Texto(Cabecera, QStringLiteral("NumeroDocumento"));
    // The document reference is split into its quotation number and line, and both must match one
    // LOFERTA row. This read is not guarded as in Maestro: a database error goes up to the caller.
    if (bd::Fila(QStringLiteral("SELECT Linea FROM LOFERTA WHERE NumeroOferta = ? AND Linea = ?"),
                 {ParteReferenciaDocumento(QStringLiteral("Doc"), documento).toLongLong(),
                  ParteReferenciaDocumento(QStringLiteral("Lin"), documento).toInt()})
            .isEmpty()) {
        MensajeAviso(QStringLiteral("¡La Línea de Oferta no existe!"));
        correcto = false;
    }
    const QString articulo = Texto(Cabecera, QStringLiteral("CodigoArticulo"));
    QString propio;
    if (!articulo.isEmpty()) {
        // An empty article is accepted, but a typed one is refused when the warehouse module is
        // not loaded, since nothing can then resolve it.
        if (MDAlmacen && MDAlmacen->ExisteCodigoArticulo(articulo, propio))
            Asignar(Cabecera, QStringLiteral("CodigoArticulo"), propio);
        else {
            MensajeAviso(QStringLiteral("¡El artículo no existe!"));
            correcto = false;
        }
    }
    return correcto;
}

void TValidacionRuta::RellenarOperacionEstandar(TDataSet *Operacion, bool Alternativa)
{
    const QVariantMap estandar =
        Maestro(QStringLiteral("CODIGOOP"), Texto(Operacion, QStringLiteral("CodigoOperacion")));
    if (estandar.isEmpty())
        return;
    // Set apart from the loop because the master calls this column Tipo. ValidarOperacion reads
    // TipoOperacion after this call to choose between process centres and suppliers, so it has to
    // be filled by then.
    Asignar(Operacion, QStringLiteral("TipoOperacion"), estandar.value(QStringLiteral("Tipo")));
    QStringList campos = {QStringLiteral("Descripcion"), QStringLiteral("DescripcionAmpliada"),
                          QStringLiteral("CodigoProceso"), QStringLiteral("CodigoGama")};
    // Times and their unit go together, as a time copied without its unit would change meaning. An
    // alternative keeps its own times and price.
    if (!Alternativa)
        campos << QStringLiteral("TiempoPreparacionPrev") << QStringLiteral("TiempoEjecucionPrev")
               << QStringLiteral("UnidadTiempo") << QStringLiteral("Precio");
    for (const QString &campo : campos) {
        try {
            Asignar(Operacion, campo, estandar.value(campo));
        } catch (const std::exception &) {
            // A value the row cannot take is skipped.
        }
    }
}

bool TValidacionRuta::ValidarOperacion(TDataSet *Operacion, const QString &Campo, bool Alternativa)
{
    const bool todas = Campo.isEmpty();
    const auto regla = [&](const char *Nombre) { return todas || Campo == QLatin1String(Nombre); };
    bool correcto = true;
    // Set once the standard operation has written its process and control ranges into the row, so
    // that those codes are checked in this same call although their columns were not the ones
    // left.
    bool rellenada = false;
    if (regla("CodigoOperacion")) {
        const QString codigo = Texto(Operacion, QStringLiteral("CodigoOperacion"));
        if (!codigo.isEmpty() && Maestro(QStringLiteral("CODIGOOP"), codigo).isEmpty()) {
            MensajeAviso(QStringLiteral("¡No existe el código de operación!"));
            correcto = false;
        } else if (!codigo.isEmpty() && !todas) {
            // Only on leaving the column. Filling on a post would overwrite whatever the user
            // changed after choosing the operation.
            RellenarOperacionEstandar(Operacion, Alternativa);
            rellenada = true;
        }
    }
    if (regla("CodigoProceso") || rellenada) {
        const QString codigo = Texto(Operacion, QStringLiteral("CodigoProceso"));
        const bool interna = Texto(Operacion, QStringLiteral("TipoOperacion")) == u"Interna";
        bool esEntero = false;
        const int proveedor = codigo.toInt(&esEntero);
        // An internal operation names a process centre by its text code; any other type names a
        // supplier by number. "0012" looks up supplier 12, while "ABC" or an empty code gives an
        // empty map without a query and is refused below.
        const QVariantMap maestro = interna    ? Maestro(QStringLiteral("PROCESO"), codigo)
                                    : esEntero ? Maestro(QStringLiteral("PROVEEDR"), proveedor)
                                               : QVariantMap();
        if (maestro.isEmpty()) {
            MensajeAviso(interna ? QStringLiteral("¡ No existe el Centro de Proceso !")
                                 : QStringLiteral("¡ No existe el Proveedor !"));
            correcto = false;
        } else if (Campo == u"CodigoProceso" && Cambiado(Operacion, QStringLiteral("CodigoProceso"))) {
            // Reached only when the process column itself was left with a different code, so a
            // price just copied from the standard operation is not replaced by the centre's rate.
            // A supplier changes the description but leaves the price alone.
            Asignar(Operacion, QStringLiteral("DescripcionProceso"),
                    maestro.value(interna ? QStringLiteral("Descripcion") : QStringLiteral("Nombre")));
            if (interna)
                Asignar(Operacion, QStringLiteral("Precio"), maestro.value(QStringLiteral("TarifaCTS")));
        }
    }
    if ((regla("CodigoGama") || rellenada) &&
        !CodigosExisten(Texto(Operacion, QStringLiteral("CodigoGama")), QStringLiteral("GCNTROL"),
                        QStringLiteral("¡No existe la Gama de Control ")))
        correcto = false;
    if (regla("CodigoUtillaje") &&
        !CodigosExisten(Texto(Operacion, QStringLiteral("CodigoUtillaje")), QStringLiteral("UTILLAJE"),
                        Alternativa ? QStringLiteral("¡No existe el Utilleje ")
                                    : QStringLiteral("¡No existe el Utillaje ")))
        correcto = false;
    if (regla("CodigoOperario")) {
        const int operario = Texto(Operacion, QStringLiteral("CodigoOperario")).toInt();
        // Zero stands for no operator and is accepted without a lookup.
        if (operario != 0) {
            const QVariantMap maestro = Maestro(QStringLiteral("OPERARIO"), operario);
            if (maestro.isEmpty()) {
                MensajeAviso(QStringLiteral("¡ No existe el Operario !"));
                correcto = false;
            } else
                Asignar(Operacion, QStringLiteral("NombreOperario"), maestro.value(QStringLiteral("Nombre")));
        }
    }
    // Alternatives are tied to their operation by its number, so renumbering would leave them
    // behind. The row already holds the new number, hence the search with Anterior: changing 20 to
    // 30 looks for alternatives of 20. Only an edited row is checked, as an inserted one has no
    // earlier number.
    if (!Alternativa && regla("NumeroOperacion") && Operacion->State() == TDataSetState::dsEdit &&
        Cambiado(Operacion, QStringLiteral("NumeroOperacion")) &&
        !bd::Fila(QStringLiteral("SELECT TOP 1 Linea FROM OPALTAUX WHERE NumeroDocumento = ? AND CodigoArticulo = "
                                 "? AND CodigoRuta = ? AND NumeroOperacion = ?"),
                  {Anterior.value(QStringLiteral("NumeroDocumento")), Anterior.value(QStringLiteral("CodigoArticulo")),
                   Anterior.value(QStringLiteral("CodigoRuta")), Anterior.value(QStringLiteral("NumeroOperacion"))})
             .isEmpty()) {
        MensajeAviso(QStringLiteral(
            "Hay Operaciones Alternativas asociadas. Debe eliminarlas antes de cambiar el Número de Operación."));
        correcto = false;
    }
    return correcto;
}

bool TValidacionRuta::ValidarComponente(TDataSet *Componente, const QString &Campo)
{
    const bool todas = Campo.isEmpty();
    const auto regla = [&](const char *Nombre) { return todas || Campo == QLatin1String(Nombre); };
    bool correcto = true;
    if (regla("CodigoComponente")) {
        const QString codigo = Texto(Componente, QStringLiteral("CodigoComponente"));
        QString propio;
        const bool articulo = !codigo.isEmpty() && MDAlmacen && MDAlmacen->ExisteCodigoArticulo(codigo, propio);
        // Written back before Cambiado compares below, so another way of typing the same article
        // does not count as a change and does not replace its description and price.
        if (articulo)
            Asignar(Componente, QStringLiteral("CodigoComponente"), propio);
        if (!todas && codigo.isEmpty()) {
            MensajeAviso(QStringLiteral("Debe indicar el componente."));
            correcto = false;
        } else if (!todas && Cambiado(Componente, QStringLiteral("CodigoComponente"))) {
            // A component that is not an article only brings a notice and correcto stays true,
            // since a route may use parts not yet created. For a known article the average price
            // replaces the one in the row.
            if (articulo) {
                Asignar(Componente, QStringLiteral("Descripcion"),
                        bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {propio})
                            .value(QStringLiteral("Descripcion")));
                Asignar(Componente, QStringLiteral("Precio"), MDAlmacen->PrecioMedio(propio).ToVariant());
            } else
                MensajeAviso(QStringLiteral("No existe el Componente.\r\nSe creará automáticamente cuando la Ruta "
                                            "Auxiliar pase a Ruta."));
        }
    }
    if (regla("CodigoRutaComponente")) {
        const QString ruta = Texto(Componente, QStringLiteral("CodigoRutaComponente"));
        // The component's route is looked up with the component as the article, within the same
        // document, using the code already resolved above. An empty route is accepted.
        if (!ruta.isEmpty() &&
            bd::Fila(QStringLiteral("SELECT TOP 1 CodigoRuta FROM RUTAAUX WHERE NumeroDocumento = ? AND "
                                    "CodigoArticulo = ? AND CodigoRuta = ?"),
                     {Texto(Componente, QStringLiteral("NumeroDocumento")),
                      Texto(Componente, QStringLiteral("CodigoComponente")), ruta})
                .isEmpty()) {
            MensajeAviso(QStringLiteral("¡ No existe la Ruta del Componente !"));
            correcto = false;
        }
    }
    if (regla("NumeroOperacion")) {
        const int operacion = Texto(Componente, QStringLiteral("NumeroOperacion")).toInt();
        // Zero means the component is not tied to an operation; any other number must exist in the
        // component's own route.
        if (operacion != 0 &&
            bd::Fila(QStringLiteral("SELECT TOP 1 NumeroOperacion FROM OPERAUX WHERE NumeroDocumento = ? AND "
                                    "CodigoArticulo = ? AND CodigoRuta = ? AND NumeroOperacion = ?"),
                     {Texto(Componente, QStringLiteral("NumeroDocumento")),
                      Texto(Componente, QStringLiteral("CodigoArticulo")),
                      Texto(Componente, QStringLiteral("CodigoRuta")), operacion})
                .isEmpty()) {
            MensajeAviso(QStringLiteral("¡ No existe la Operacion !"));
            correcto = false;
        }
    }
    // A price of 0 comes from the routes' price type, before the amount is worked out from it.
    if (regla("Cantidad") && Numero(Componente, QStringLiteral("Precio")).IsZero())
        Asignar(Componente, QStringLiteral("Precio"),
                PrecioComponente(Texto(Componente, QStringLiteral("CodigoComponente")), TipoPrecioComponentes,
                                 Numero(Componente, QStringLiteral("Cantidad")))
                    .ToVariant());
    // Outside the column rules and last, because the component rule or the zero-price rule may
    // just have changed Precio. When none of the three differs from Anterior, the amount in the
    // row stays as it is.
    if (Cambiado(Componente, QStringLiteral("Cantidad")) || Cambiado(Componente, QStringLiteral("Precio")) ||
        Cambiado(Componente, QStringLiteral("PorcentajeMargen")))
        Asignar(Componente, QStringLiteral("Importe"),
                ImporteComponente(Numero(Componente, QStringLiteral("Cantidad")),
                                  Numero(Componente, QStringLiteral("Precio")),
                                  Numero(Componente, QStringLiteral("PorcentajeMargen")))
                    .ToVariant());
    return correcto;
}

} // namespace qvn
