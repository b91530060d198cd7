// The offer form's import of production needs: a route's external
// operation or the units of open work orders become offer lines.
#include "ImportacionSolicitudes.h"
#include "Oproofer.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>

#include <QRegularExpression>
#include <QScopeGuard>

namespace qvn {

namespace {

// What one need writes into its line: the article column, or the
// destination a route operation is known by.
struct TNecesidadProduccion
{
    // Just one of the two is filled: a work-order unit gives CodigoArticulo such as "UC:120/3", a
    // route operation gives Destino such as "RU:A100/1/20" and leaves the article empty.
    QString CodigoArticulo, Destino;
};

bool ExisteProveedorOferta(int Proveedor)
{
    return bd::Valor(QStringLiteral("SELECT 1 FROM PROVEEDR WHERE Codigo = ?"), {Proveedor}).isValid();
}

} // namespace

void TfOPROOFER::pbImportar2_ProduccionClick(TComponent *)
{
    // The import appends to the header table and finds the offer again by its key at the end, and
    // a filter could hide that offer.
    if (!Table1->FiltroUsuario().isEmpty() || Table1->Filtered()) {
        MensajeAviso(QStringLiteral("¡Debe eliminar los filtros antes de realizar este proceso!"));
        return;
    }
    // No to the first question keeps "OF"; yes leads to the second, where yes gives "UC" and no
    // gives "UE".
    QString modo = QStringLiteral("OF");
    if (Confirmado(QStringLiteral("¿Desea importar datos desde Fabricación?")))
        modo = Confirmado(QStringLiteral("¿Desea importar datos desde Unidades Comerciales?")) ? QStringLiteral("UC")
                                                                                               : QStringLiteral("UE");
    // While this flag is up, CompletarLinea treats every call as the article column, whichever
    // column is named. The guard lowers it on early returns and exceptions too; left up, later
    // edits of other columns would be completed as article changes.
    reglas_->EsImportacionOperaciones = true;
    const auto fin = qScopeGuard([this] { reglas_->EsImportacionOperaciones = false; });
    ImportarProduccion(modo);
}

QString TfOPROOFER::SeleccionarUnidadesOrden(const QString &Modo)
{
    // With no list hook installed the result is empty, so ImportarProduccion finds no needs and
    // stops before touching the offer.
    const auto &lista = TModuloDatos::Ganchos().MantenimientoLista;
    if (!lista)
        return {};
    const bool comerciales = Modo == u"UC";
    // ImportarProduccion reads the accepted rows by position: 0 is the order, 1 the unit and 5 the
    // supplier. Reordering these columns means changing those indexes as well.
    const QString parametros =
        QStringLiteral("Titulo=") +
        (comerciales ? QStringLiteral("Selección de Unidades Comerciales")
                     : QStringLiteral("Selección de Unidades Externas")) +
        QStringLiteral("\r\nFormato=0,0,550,300\r\nModo=Consulta\r\nNumeroCampos=6\r\n"
                       "DefinicionCampos=NumeroOrden,ftInteger,0,ReadOnly;Unidad,ftString,20,ReadOnly;") +
        (comerciales ? QStringLiteral("CodigoArticulo") : QStringLiteral("CodigoOperacion")) +
        QStringLiteral(",ftString,12,ReadOnly;Descripcion,ftString,40,ReadOnly;Cantidad,ftFloat,0,ReadOnly;"
                       "CodigoProveedor,ftInteger,0,ReadOnly;\r\n");
    return lista(parametros, UnidadesOrdenSinPedido(Modo).join(QStringLiteral("\r\n")));
}

bool TfOPROOFER::NuevaOfertaProduccion(int Proveedor)
{
    // A missing supplier can be replaced by one picked from the list, and the pick is checked
    // again because every later default is read from its row.
    if (!ExisteProveedorOferta(Proveedor)) {
        if (!Confirmado(QStringLiteral("¡No existe el proveedor ") + QString::number(Proveedor) +
                        QStringLiteral(" asociado!. ¿Desea asignar uno nuevo?")))
            return false;
        const QVariant elegido = BuscarDato(QStringLiteral("PROVEEDR"), 0, QString());
        if (elegido.isNull() || elegido.toList().isEmpty())
            return false;
        Proveedor = elegido.toList().first().toString().trimmed().toInt();
        if (!ExisteProveedorOferta(Proveedor))
            return false;
    }
    Table1->Append();
    Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
    Table1->FieldByName(QStringLiteral("CodigoProveedor"))->SetAsInteger(Proveedor);
    reglas_->DefectosProveedor(Proveedor, true);
    // The highest number + 1, series or not: the needs name no series.
    CampoClave()->SetAsInteger(ModuloDatos->ContadorLinea(Table1));
    // A header still in edit after saving was refused, so it is cancelled here and the caller adds
    // no lines.
    GrabarDatos(Table1);
    if (!Editando(Table1))
        return true;
    Table1->Cancel();
    return false;
}

void TfOPROOFER::ImportarProduccion(const QString &Modo)
{
    // The loop below fills a line in insert state and appends in other states, so a half-edited
    // line has to be settled by the user first.
    if (Table2->State() == TDataSetState::dsEdit) {
        MensajeAviso(QStringLiteral("¡Debe grabar o cancelar la edición previamente!"));
        return;
    }
    // With a new line already open the question is skipped, and the needs go into the current
    // offer starting with that line.
    const bool nueva =
        Table2->State() != TDataSetState::dsInsert && Confirmado(QStringLiteral("¿ Desea crear una nueva oferta ?"));

    QList<TNecesidadProduccion> necesidades;
    int proveedor = 0;
    if (Modo == u"OF") {
        QVariantList operacion;
        if (!BuscarDatoFiltrado(QStringLiteral("OPERCION"), 0, QStringLiteral("TipoOperacion = 'Externa'"),
                                operacion) ||
            operacion.size() < 3)
            return;
        const QString articulo = operacion[0].toString().trimmed(), ruta = operacion[1].toString().trimmed(),
                      numero = operacion[2].toString().trimmed();
        // Same form that OperacionRuta splits: article A100, route 1 and operation 20 give
        // "RU:A100/1/20".
        necesidades << TNecesidadProduccion{QString(), QStringLiteral("RU:") + articulo + u'/' + ruta + u'/' + numero};
        // The operation's CodigoProceso is taken as the supplier code; text that is not a number
        // becomes 0.
        proveedor = bd::Valor(QStringLiteral("SELECT CodigoProceso FROM OPERCION WHERE CodigoArticulo = ? AND "
                                             "CodigoRuta = ? AND NumeroOperacion = ?"),
                              {articulo, ruta, numero.toInt()}, bd::SiHayTabla())
                        .toString()
                        .trimmed()
                        .toInt();
    } else {
        const QStringList filas =
            SeleccionarUnidadesOrden(Modo).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        for (const QString &fila : filas) {
            const QStringList campos = fila.split(u'|');
            // In mode "UC" a row "120|3|A100|Tapa|5|40" becomes the need "UC:120/3", and if it is
            // the first row, 40 is the supplier. The suppliers of later rows are not read.
            necesidades << TNecesidadProduccion{
                Modo + u':' + campos.value(0).trimmed() + u'/' + campos.value(1).trimmed(), QString()};
        }
        if (!filas.isEmpty())
            proveedor = filas.first().split(u'|').value(5).trimmed().toInt();
    }
    if (necesidades.isEmpty())
        return;

    // Only a new offer takes the need's supplier. An existing offer keeps its own, and the need's
    // supplier merely has to exist.
    if (nueva) {
        if (!NuevaOfertaProduccion(proveedor))
            return;
    } else if (Table1->IsEmpty()) {
        return;
    } else if (!ExisteProveedorOferta(proveedor)) {
        MensajeAviso(QStringLiteral("¡No existe el proveedor!"));
        return;
    }

    for (const TNecesidadProduccion &n : necesidades) {
        if (Table2->State() != TDataSetState::dsInsert)
            Table2->Append();
        Table2->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(n.CodigoArticulo);
        if (!n.Destino.isEmpty())
            Table2->FieldByName(QStringLiteral("Destino"))->SetAsString(n.Destino);
        GrabarDatos(Table2);
        // A line its checks refused was told; the needs after it are not taken.
        if (Editando(Table2)) {
            Table2->Cancel();
            break;
        }
    }
    // The key is kept before the refresh so the same offer can be found again; lines and totals
    // are then read for that offer.
    const QVariant numero = CampoClave()->Value();
    TModuloDatos::RefrescarTabla(Table1);
    Table1->FindKey({numero});
    Table2->Refresh();
    MostrarTotales();
}

} // namespace qvn
