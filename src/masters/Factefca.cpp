#include "Factefca.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>

#include <algorithm>

namespace qvn {

TDeclaracionMaestro DeclaracionEspecificacionesGrupos()
{
    const TOpcionesColumna importe{.Formato = "#,###.##"};
    return TMaestro("fFACTEFCA", "GACLIART", "Maestro de Especificaciones de Grupos de Análisis de Cliente-Artículo")
        .Tamano(653, 282)
        .MantenerNombreTabla()
        .Clave("GrupoAnalisisCliente", "GrupoAnalisisArticulo")
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .Columna("GrupoAnalisisCliente", "G.A. Cliente")
        .Columna("GrupoAnalisisArticulo", "G.A. Artículo")
        .Pagina("PaginaGeneral", "General")
        .Columna("PrecioVenta", "Precio Venta", importe)
        .Columna("DtoLinea1", "Descuento Línea 1", importe)
        .Columna("DtoLinea2", "Descuento Línea 2", importe)
        .Columna("DtoLinea3", "Descuento Línea 3", importe)
        .Columna("Comision", "Comisión", importe)
        .Columna("CuentaVentas", "Cuenta Ventas")
        .Columna("RangosPorLoteOptimo", "Rangos por lote óptimo", {.Valores = ValoresSiNo(), .SoloValores = true})
        .Pagina("PaginaRango", "Rango");
}

TfFACTEFCA::TfFACTEFCA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormEspecificacion(AOwner, std::move(Declaracion), QStringLiteral("GACLIARR"),
                          {{QStringLiteral("DesdeFecha"), QStringLiteral("Desde Fecha")},
                           {QStringLiteral("HastaFecha"), QStringLiteral("Hasta Fecha")},
                           {QStringLiteral("DesdeCantidad"), QStringLiteral("Desde Cantidad")},
                           {QStringLiteral("HastaCantidad"), QStringLiteral("Hasta Cantidad")},
                           {QStringLiteral("PrecioVenta"), QStringLiteral("P.Venta")},
                           {QStringLiteral("DtoLinea1"), QStringLiteral("%Dto 1")},
                           {QStringLiteral("DtoLinea2"), QStringLiteral("%Dto 2")},
                           {QStringLiteral("DtoLinea3"), QStringLiteral("%Dto 3")},
                           {QStringLiteral("Comision"), QStringLiteral("Comisión")}},
                          TTerminos{})
{
    if (ModuloDatos) {
        CategoriaCliente = ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Cliente"));
        CategoriaArticulo = ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Articulo"));
    }
    // Each key part's label names its category; its description sits beside its edit.
    const struct
    {
        TDBEdit *edit;
        const char *etiqueta, *descripcion;
        QString titulo;
        TEdit *TfFACTEFCA::*miembro;
    } partes[] = {
        {EditCodigoP1, "LabelGrupoAnalisisCliente", "EditDescripcionGACliente",
         CategoriaCliente + QStringLiteral(" de Cliente"), &TfFACTEFCA::EditDescripcionGACliente},
        {EditCodigo, "LabelGrupoAnalisisArticulo", "EditDescripcionGAArticulo",
         CategoriaArticulo + QStringLiteral(" de Artículo"), &TfFACTEFCA::EditDescripcionGAArticulo},
    };
    // The category names are longer than the designed titles: the edits move right of the widest label.
    int desplazamiento = 0;
    for (const auto &p : partes)
        if (auto *etiqueta = dynamic_cast<TLabel *>(FindComponent(QString::fromUtf8(p.etiqueta)))) {
            etiqueta->SetCaption(p.titulo);
            etiqueta->SetWidth(etiqueta->sizeHint().width());
            desplazamiento = std::max(desplazamiento, etiqueta->Left() + etiqueta->Width() + 8 - p.edit->Left());
        }
    for (const auto &p : partes) {
        p.edit->SetLeft(p.edit->Left() + desplazamiento);
        const QRect sitio = p.edit->geometry();
        this->*p.miembro = Add<TEdit>(p.edit->parentWidget(), QString::fromUtf8(p.descripcion),
                                      TBounds{sitio.right() + 8, sitio.top(), 330, sitio.height()}, [](TEdit &e) {
                                          e.SetReadOnly(true);
                                          e.setFocusPolicy(Qt::NoFocus);
                                          e.SetColor(e.palette().color(QPalette::Button));
                                      });
    }
    // The key edits show the row's groups: their descriptions follow them.
    for (TDBEdit *parte : {EditCodigoP1, EditCodigo})
        QObject::connect(parte, &QLineEdit::textChanged, this, [this] { MostrarDescripciones(); });
}

TfFACTEFCA::~TfFACTEFCA()
{
    for (TDBEdit *parte : {EditCodigoP1, EditCodigo})
        QObject::disconnect(parte, nullptr, this, nullptr);
}

void TfFACTEFCA::MostrarDescripciones()
{
    const auto descripcion = [](const TDBEdit *Edit, const QString &Categoria) {
        const QString codigo = Edit->text().trimmed();
        if (codigo.isEmpty())
            return QString();
        return EjecutarSentenciaSQL(QStringLiteral("SELECT Descripcion FROM GRANALIS WHERE Codigo = ") +
                                        Entrecomillar(codigo) + QStringLiteral(" AND CategoriaGrupo = ") +
                                        Entrecomillar(Categoria),
                                    ConexionDatabase)
            .trimmed();
    };
    EditDescripcionGACliente->SetText(descripcion(EditCodigoP1, CategoriaCliente));
    EditDescripcionGAArticulo->SetText(descripcion(EditCodigo, CategoriaArticulo));
}

// Any category is accepted here: the grids are the ones that keep to the defaults.
bool TfFACTEFCA::ValidarEspecificacion(TControl *Control)
{
    if (SinComprobacion())
        return true;
    const struct
    {
        TDBEdit *edit;
        const char *campo, *aviso;
    } partes[] = {
        {EditCodigoP1, "GrupoAnalisisCliente", "No existe el Grupo de Análisis del Cliente"},
        {EditCodigo, "GrupoAnalisisArticulo", "No existe el Grupo de Análisis del Artículo"},
    };
    for (const auto &p : partes) {
        if (!Comprueba(Control, p.edit))
            continue;
        const QString codigo =
            (Control == p.edit ? p.edit->text() : Table1->FieldByName(QString::fromUtf8(p.campo))->AsString())
                .trimmed();
        if (!ModuloDatos || !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("GRANALIS"), codigo))
            return Rechazar(p.edit, QString::fromUtf8(p.aviso));
    }
    return ValidarCuenta(Control);
}

void TfFACTEFCA::BuscarDatosEdit(TComponent *Sender)
{
    const bool cliente = Sender == EditCodigoP1;
    if (!cliente && Sender != EditCodigo) {
        TFormMaestro::BuscarDatosEdit(Sender);
        return;
    }
    if (Table1->State() == TDataSetState::dsBrowse) {
        try {
            Table1->Edit();
        } catch (...) {
            return;
        }
    }
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (!busqueda)
        return;
    const QVariant elegido = busqueda->BuscarDatoFiltrado(
        QStringLiteral("GRANALIS"), 0,
        QStringLiteral("CategoriaGrupo = ") + Entrecomillar(cliente ? CategoriaCliente : CategoriaArticulo), {});
    const QStringList clave = elegido.toStringList();
    if (!elegido.isNull() && !clave.isEmpty())
        Table1->FieldByName(cliente ? QStringLiteral("GrupoAnalisisCliente") : QStringLiteral("GrupoAnalisisArticulo"))
            ->SetAsString(clave.back().trimmed());
}

// All the pair's bands by one statement, inside the deletion's unit of work.
void TfFACTEFCA::ComprobarEliminacion()
{
    const QString resultado = EjecutarSentenciaSQL(
        QStringLiteral("DELETE FROM GACLIARR   WHERE GrupoAnalisisCliente = ") +
            Entrecomillar(Table1->FieldByName(QStringLiteral("GrupoAnalisisCliente"))->AsString()) +
            QStringLiteral("  AND GrupoAnalisisArticulo = ") +
            Entrecomillar(Table1->FieldByName(QStringLiteral("GrupoAnalisisArticulo"))->AsString()),
        ConexionDatabase);
    if (resultado.startsWith(QLatin1String("Error")))
        Abort();
}

} // namespace qvn
