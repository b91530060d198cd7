#include "ConfiguracionRejillas.h"

#include <genew/db/QVNConexiones.h>
#include <genew/forms/PlantillasControles.h>

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/DBGrids.h>

#include <QFontInfo>
#include <QTableView>
#include <memory>

namespace qvn {

namespace {

const QString kSeparador = QStringLiteral("$SEPARADOR$");

QString ClaveGrid(const QString &NombreForm, const TDBGrid *Grid)
{
    return NombreForm + QLatin1Char('.') + Grid->Name();
}

// FILTRO of the active company, opened plainly; nullptr when it cannot be.
std::unique_ptr<TQVNTable> AbrirFiltro()
{
    if (!ModuloDatos)
        return nullptr;
    auto tabla = std::make_unique<TQVNTable>();
    tabla->SetDatabaseName(ConexionDatabase);
    tabla->SetTableName(TModuloDatos::NombreTablaReal(QStringLiteral("FILTRO")));
    if (!ModuloDatos->AbrirEIniciarTablaOK(tabla.get()))
        return nullptr;
    return tabla;
}

bool LocalizarFila(TQVNTable &Filtro, const QString &Clave)
{
    return Filtro.FindKey({Clave, QString()});
}

void AvisoCampoCambiado(const QString &Campo)
{
    MensajeAviso(QStringLiteral("El nombre del campo ") + Campo +
                 QStringLiteral(" ha cambiado, se recomienda Restaurar la Configuración Original de la Rejilla"));
}

// A column added from a layout; removed again (with the warning) when its
// field is not in the open dataset or a setting fails.
TColumn *AgregarColumna(TDBGrid *Grid, const QString &Campo, const QString &Ancho, const QString &Titulo,
                        const std::function<void(TColumn &)> &Ajustes)
{
    TColumn *columna = Grid->Columns().Add();
    try {
        columna->SetFieldName(Campo);
        columna->Title().SetCaption(Titulo);
        bool ok = false;
        const int ancho = Ancho.toInt(&ok);
        columna->SetWidth(ok ? ancho : 50);
        if (Titulo.contains(QLatin1String("...")))
            columna->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
        if (Grid->DataSet() && Grid->DataSet()->Active() && !Grid->DataSet()->FindField(Campo))
            throw Exception(QStringLiteral("Field '%1' not found").arg(Campo));
        if (Ajustes)
            Ajustes(*columna);
        return columna;
    } catch (const std::exception &) {
        Grid->Columns().Remove(columna->Index());
        AvisoCampoCambiado(Campo);
        return nullptr;
    }
}

// The pick lists of the grid's columns by field, line breaks as "·".
QStringList ListasSeleccion(const TDBGrid *Grid)
{
    QStringList listas;
    for (int i = 0; i < Grid->Columns().Count(); ++i)
        if (const TColumn *c = Grid->Columns().Items(i); !c->PickList().isEmpty())
            listas << c->FieldName() + QLatin1Char('=') + c->PickList().join(QStringLiteral("·"));
    return listas;
}

void DevolverListaSeleccion(TColumn &Columna, const QStringList &Listas)
{
    const QString lista = ValorLista(Columna.FieldName(), Listas);
    if (!lista.isEmpty())
        Columna.SetPickList(lista.split(QStringLiteral("·")));
}

// The items of the first line named "Campos", up to the first empty one.
QStringList ItemsCampos(const QString &Texto)
{
    for (const QString &linea : Texto.split(CRLF)) {
        if (linea.section(QLatin1Char('='), 0, 0) != u"Campos")
            continue;
        QStringList items;
        for (const QString &item : linea.section(QLatin1Char('='), 1, 1).split(QLatin1Char('|'))) {
            if (item.isEmpty())
                break;
            items << item;
        }
        return items;
    }
    return {};
}

void ReaplicarForm(TDBGrid *Grid)
{
    auto *form = dynamic_cast<TForm *>(Grid->Owner());
    if (!form)
        return;
    ReasignaVisible(form);
    ServiciosFormularios().SetInternacionalizacion(*form);
}

} // namespace

QString LineaFuenteGrid(const TDBGrid *ElGrid, bool Altura)
{
    const QFont fuente = ElGrid->View()->font();
    const QColor color = ElGrid->View()->palette().color(QPalette::Text);
    QString linea = QStringLiteral("Font=") + fuente.family() + QLatin1Char('|') +
                    QString::number(Altura ? -QFontInfo(fuente).pixelSize() : fuente.pointSize()) + QLatin1Char('|') +
                    NombreColor(RGBToColor(color.red(), color.green(), color.blue()));
    const std::pair<bool, TFontStyle> estilos[] = {{fuente.bold(), fsBold},
                                                   {fuente.italic(), fsItalic},
                                                   {fuente.underline(), fsUnderline},
                                                   {fuente.strikeOut(), fsStrikeOut}};
    for (const auto &[tiene, estilo] : estilos)
        if (tiene)
            linea += QLatin1Char('|') + NombreEstiloFuente(estilo);
    return linea;
}

QString LineaCamposGrid(const TDBGrid *ElGrid)
{
    QString linea = QStringLiteral("Campos=");
    for (int i = 0; i < ElGrid->Columns().Count(); ++i) {
        const TColumn *c = ElGrid->Columns().Items(i);
        linea += c->FieldName() + QLatin1Char(',') + QString::number(c->Width()) + QLatin1Char(',') +
                 c->Title().Caption() + QLatin1Char('|');
    }
    return linea;
}

void AplicarConfiguracionGrid(const QString &NombreForm, TDBGrid *ElGrid)
{
    if (!ElGrid)
        return;
    const std::unique_ptr<TQVNTable> filtro = AbrirFiltro();
    if (!filtro) {
        MensajeAviso(QStringLiteral("¡Imposible restablecer la configuración de la rejilla!"));
        ReaplicarForm(ElGrid);
        return;
    }
    ElGrid->SetOnColumnMoved(&GuardarRejillaCambiada);
    try {
        if (LocalizarFila(*filtro, ClaveGrid(NombreForm, ElGrid))) {
            const QStringList items = ItemsCampos(filtro->FieldByName(QStringLiteral("Filtro"))->AsString());
            if (!items.isEmpty()) {
                const QStringList listas = ListasSeleccion(ElGrid);
                QStringList diseno;
                for (int i = 0; i < ElGrid->Columns().Count(); ++i) {
                    const TColumn *c = ElGrid->Columns().Items(i);
                    diseno << c->FieldName() + QLatin1Char('=') + c->Title().Caption() + QLatin1Char('|') +
                                  QString::number(c->Width()) + QLatin1Char('|') +
                                  (c->Visible() ? QStringLiteral("SI") : QStringLiteral("NO"));
                }
                while (ElGrid->Columns().Count() > 0)
                    ElGrid->Columns().Remove(0);
                for (const QString &item : items) {
                    const QString campo = item.section(QLatin1Char(','), 0, 0);
                    AgregarColumna(ElGrid, campo, item.section(QLatin1Char(','), 1, 1),
                                   item.section(QLatin1Char(','), 2, 2), [&](TColumn &c) {
                                       DevolverListaSeleccion(c, listas);
                                       const QString propia = ValorLista(campo, diseno);
                                       if (propia.isEmpty())
                                           return;
                                       if (propia.section(QLatin1Char('|'), 2, 2) == u"NO")
                                           c.SetVisible(false);
                                       AsignarValorLista(campo, {}, diseno);
                                   });
                }
                for (const QString &resto : diseno) {
                    const QString campo = resto.section(QLatin1Char('='), 0, 0);
                    const QString valores = resto.section(QLatin1Char('='), 1);
                    AgregarColumna(ElGrid, campo, valores.section(QLatin1Char('|'), -2, -2),
                                   valores.section(QLatin1Char('|'), 0, -3), [&](TColumn &c) {
                                       DevolverListaSeleccion(c, listas);
                                       c.SetVisible(valores.section(QLatin1Char('|'), -1) == u"SI");
                                   });
                }
            }
        }
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡Imposible restablecer la configuración de la rejilla!"));
    }
    ReaplicarForm(ElGrid);
}

void GuardarConfiguracionGrid(const QString &NombreForm, TDBGrid *ElGrid)
{
    if (!ElGrid)
        return;
    const QString clave = ClaveGrid(NombreForm, ElGrid);
    if (!ExtraerRejillaCambiada(clave))
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"NO")
        return;
    const std::unique_ptr<TQVNTable> filtro = AbrirFiltro();
    if (!filtro)
        Abort();
    try {
        if (LocalizarFila(*filtro, clave)) {
            filtro->Edit();
        } else {
            filtro->Append();
            filtro->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(clave);
            filtro->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString());
        }
        filtro->FieldByName(QStringLiteral("Filtro"))
            ->SetAsString(LineaFuenteGrid(ElGrid, false) + CRLF + LineaCamposGrid(ElGrid));
        filtro->Post();
    } catch (const std::exception &) {
        filtro->Cancel();
        MensajeAviso(QStringLiteral("No ha sido posible guardar la configuración de la Rejilla"));
    }
}

void EliminarConfiguracionGrid(const QString &NombreForm, TDBGrid *ElGrid)
{
    if (!ElGrid)
        return;
    MensajeInformacion(
        QStringLiteral("La Configuración de la Rejilla estará disponible la próxima vez que ejecute la consulta"));
    const std::unique_ptr<TQVNTable> filtro = AbrirFiltro();
    if (!filtro)
        Abort();
    try {
        if (LocalizarFila(*filtro, ClaveGrid(NombreForm, ElGrid)))
            filtro->Delete();
    } catch (const std::exception &) {
        filtro->Cancel();
        MensajeAviso(QStringLiteral("No ha sido posible restaurar la configuración de la Rejilla"));
    }
}

QString GetConfiguracionGrid(const TDBGrid *ElGrid)
{
    if (!ElGrid)
        return {};
    QString campos = QStringLiteral("Campos=");
    for (int i = 0; i < ElGrid->Columns().Count(); ++i) {
        const TColumn *c = ElGrid->Columns().Items(i);
        const TField *campo = c->Field();
        const bool numerico =
            campo && (campo->DataType() == TFieldType::ftFloat || campo->DataType() == TFieldType::ftCurrency ||
                      campo->DataType() == TFieldType::ftBCD || campo->DataType() == TFieldType::ftFMTBcd ||
                      campo->DataType() == TFieldType::ftInteger || campo->DataType() == TFieldType::ftSmallint ||
                      campo->DataType() == TFieldType::ftLargeint);
        campos += c->FieldName() + kSeparador + QString::number(c->Width()) + kSeparador + c->Title().Caption() +
                  kSeparador + (numerico ? campo->DisplayFormat() : QString()) + kSeparador +
                  (c->Visible() ? QStringLiteral("Visible") : QStringLiteral("NoVisible")) + kSeparador +
                  QLatin1Char('|');
    }
    return LineaFuenteGrid(ElGrid, true) + CRLF + campos;
}

void SetConfiguracionGrid(TDBGrid *ElGrid, const QString &ConfiguracionGrid)
{
    if (!ElGrid)
        return;
    for (const QString &linea : ConfiguracionGrid.split(CRLF)) {
        if (linea.section(QLatin1Char('='), 0, 0) != u"Campos")
            continue;
        const QStringList listas = ListasSeleccion(ElGrid);
        while (ElGrid->Columns().Count() > 0)
            ElGrid->Columns().Remove(0);
        for (const QString &item : linea.section(QLatin1Char('='), 1).split(QLatin1Char('|'))) {
            if (item.isEmpty())
                break;
            const QStringList partes = item.split(kSeparador);
            AgregarColumna(ElGrid, partes.value(0), partes.value(1), partes.value(2), [&](TColumn &c) {
                c.SetVisible(partes.value(4) == u"Visible");
                if (!partes.value(3).isEmpty())
                    if (TField *campo = c.Field())
                        campo->SetDisplayFormat(partes.value(3));
                DevolverListaSeleccion(c, listas);
            });
        }
    }
}

void GuardarRejillaCambiada(TComponent *Sender, int, int)
{
    auto *grid = dynamic_cast<TDBGrid *>(Sender);
    if (!grid || !ModuloDatos)
        return;
    const QString clave = ClaveGrid(grid->Owner() ? grid->Owner()->Name() : QString(), grid);
    if (!ModuloDatos->ListaRejillasCambiadas.contains(clave))
        ModuloDatos->ListaRejillasCambiadas.append(clave);
}

bool ExtraerRejillaCambiada(const QString &Clave)
{
    return ModuloDatos && ModuloDatos->ListaRejillasCambiadas.removeAll(Clave) > 0;
}

} // namespace qvn
