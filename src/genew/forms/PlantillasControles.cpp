/*
 * Adapts a form's components at run time: numeric displays get the mask their name selects,
 * date-time fields get text handlers, controls named in the user's setting are hidden, datasets
 * become read-only and edit boxes are switched on or off. The routines for a whole form walk the
 * components it owns and change only the kinds they recognise. ReasignaHint and ReasignaVisible
 * share ListaControlesNoVisibles: the first fills it only while it is empty, the second reloads it
 * from a non-empty setting before matching names. Masks and the user code come from
 * SesionAplicacion, so the session has to be filled before these calls.
 */
#include "PlantillasControles.h"

#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>

namespace qvn {

QStringList ListaControlesNoVisibles;

namespace {

const QString PlantillaDisenada = QStringLiteral("#,###.##");

// The data module keeps no widgets: its routine of this name reaches the form layer here.
const bool estadoEdicionInstalado = [] {
    // Runs while static objects are initialised, so no caller has to install the routine; the bool
    // exists only to give the assignment a place to run.
    TModuloDatos::EstadoEdicion() = &CambiarEstadoDBEdit;
    return true;
}();

QString NombreParaPlantilla(const TComponent *Componente)
{
    if (auto *campo = dynamic_cast<const TField *>(Componente))
        return campo->FieldName();
    // Expression is tried before DataField, and the first property the component has decides, even
    // when its value is empty. A component with neither gets an empty name and so the standard
    // mask.
    for (const QString &propiedad : {QStringLiteral("Expression"), QStringLiteral("DataField")})
        if (Componente->HasProperty(propiedad, Qt::CaseSensitive))
            return Componente->ReadProperty(propiedad).toString();
    return {};
}

// The stored list: its entries each followed by ",".
QStringList ListaDeConfiguracion(const QString &Valor)
{
    return Valor.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString ConfiguracionControlesNoVisibles()
{
    // ModuloDatos is used without a null test here: both callers check it first.
    return ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, QStringLiteral("ControlesNoVisibles"),
                                                 QString());
}

// The field's own text, as it would show without a handler.
QString TextoCampo(const TField *Campo, bool DisplayText)
{
    if (Campo->IsNull())
        return {};
    // The format is applied to the value as a date-time, so this helper suits only date-time
    // fields.
    if (DisplayText && !Campo->DisplayFormat().isEmpty())
        return FormatDateTime(Campo->DisplayFormat(), TDateTime::FromQDateTime(Campo->AsDateTime()));
    return Campo->AsString();
}

bool EsFechaCero(const TField *Campo)
{
    // A null does not count as the zero date; TextoCampo turns it into an empty text instead.
    return !Campo->IsNull() && Campo->AsDateTime() == TField::EmptyDate();
}

} // namespace

QString ReasignaPlantilla(const QString &NombreCampo)
{
    // The order of the tests is the priority: "PrecioTotal" takes mask 2 because PRECIO is tested
    // first, and "TotalImporte" takes mask 3 through IMPORTE. The company's words come before
    // TOTAL, so they can override it but not the first two.
    const QString nombre = NombreCampo.toUpper();
    if (nombre.contains(QLatin1String("PRECIO")))
        return SesionAplicacion.PlantillasNumericas[2];
    if (nombre.contains(QLatin1String("IMPORTE")))
        return SesionAplicacion.PlantillasNumericas[3];
    // The lowest mask number with a matching word wins. Blank words are skipped because every name
    // contains the empty text.
    for (int i = 1; i <= 5; ++i)
        for (const QString &palabra : SesionAplicacion.CamposPlantillasNumericas[i])
            if (!palabra.trimmed().isEmpty() && nombre.contains(palabra.trimmed().toUpper()))
                return SesionAplicacion.PlantillasNumericas[i];
    if (nombre.contains(QLatin1String("TOTAL")))
        return SesionAplicacion.PlantillasNumericas[3];
    return SesionAplicacion.PlantillaNumerica;
}

void ReasignaPlantillaComponente(TComponent *Componente)
{
    if (!Componente)
        return;
    const QString nombre = NombreParaPlantilla(Componente);
    // Only a mask still equal to the design one is replaced, so a mask chosen for one particular
    // field survives.
    for (const QString &propiedad : {QStringLiteral("DisplayFormat"), QStringLiteral("Mask")})
        if (Componente->HasProperty(propiedad, Qt::CaseSensitive) &&
            Componente->ReadProperty(propiedad).toString() == PlantillaDisenada)
            Componente->WriteProperty(propiedad, ReasignaPlantilla(nombre));
    auto *campo = dynamic_cast<TField *>(Componente);
    if (!campo || campo->DataType() != TFieldType::ftDateTime)
        return;
    // The component's name decides here, with "Hora" anywhere in it and in any case; TextosFechas
    // looks at the field name instead.
    if (campo->Name().contains(QLatin1String("Hora"), Qt::CaseInsensitive)) {
        campo->SetDisplayFormat(QStringLiteral("HH:MM:SS"));
        campo->SetEditMask(QString());
        campo->SetOnSetText(&SetTextHora);
        campo->SetOnGetText(&GetTextHora);
    } else {
        campo->SetOnGetText(&GetTextFecha);
    }
}

void ReasignaPlantillaComponentes(TComponent *Sender)
{
    if (!Sender)
        return;
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        ReasignaPlantillaComponente(Sender->Components(i));
}

void ApplicationOnHint(TComponent *)
{
    if (TForm *principal = Application().MainForm())
        principal->SetCaption(GetLongHint(Application().Hint()));
}

void ReasignaHint(TComponent *Componente)
{
    if (!Componente)
        return;
    {
        TCursorGuard reloj;
        for (int i = 0; i < Componente->ComponentCount(); ++i) {
            TComponent *hijo = Componente->Components(i);
            if (hijo->HasProperty(QStringLiteral("Hint")))
                hijo->WriteProperty(QStringLiteral("Hint"), Componente->Name() + QLatin1Char('.') + hijo->Name());
        }
    }
    // Loaded after the block above, so the wait cursor covers only the writing of the hints. A
    // list that already has entries is kept.
    if (ListaControlesNoVisibles.isEmpty() && ModuloDatos)
        ListaControlesNoVisibles = ListaDeConfiguracion(ConfiguracionControlesNoVisibles());
}

QString NombreComponenteCampo(const TField *Campo)
{
    // For a dataset "Clientes" and a field "Codigo" the result is "ClientesCodigo", the joined
    // form that OcultarColumnasNoVisibles takes apart again.
    if (!Campo->Name().isEmpty() || !Campo->DataSet())
        return Campo->Name();
    return Campo->DataSet()->Name() + Campo->FieldName();
}

void OcultarColumnaGrid(const QString &NombreCampo, TDBGrid *Grid)
{
    TDBGridColumns &columnas = Grid->Columns();
    for (int i = 0; i < columnas.Count(); ++i)
        if (columnas.Items(i)->FieldName() == NombreCampo) {
            columnas.Items(i)->SetVisible(false);
            return;
        }
    // The dataset's own columns appear when it opens: the field is hidden then.
    if (columnas.DefaultColumns())
        columnas.SetFieldHidden(NombreCampo, true);
}

namespace {

// The grid's hidden columns. Entries name the form, the grid and, with a
// dataset, the dataset and field joined; without one, they end with the field.
void OcultarColumnasNoVisibles(const QString &Formulario, TQVNDBGrid *Grid)
{
    const QString prefijo = Formulario + QLatin1Char('.') + Grid->Name() + QLatin1Char('.');
    if (TDataSet *datos = Grid->DataSource() ? Grid->DataSet() : nullptr) {
        // With form "FPedidos", grid "Grid1" and dataset "Tabla", the entry
        // "FPedidos.Grid1.TablaCodigo" leaves "Codigo" after the prefix. The prefix matches in any
        // case, but OcultarColumnaGrid compares the remaining field name exactly. The size test
        // drops an entry with no field after the prefix.
        const QString deDatos = prefijo + datos->Name();
        for (const QString &entrada : std::as_const(ListaControlesNoVisibles))
            if (entrada.startsWith(deDatos, Qt::CaseInsensitive) && entrada.size() > deDatos.size())
                OcultarColumnaGrid(entrada.mid(deDatos.size()), Grid);
        return;
    }
    for (int i = 0; i < Grid->Columns().Count(); ++i) {
        TColumn *columna = Grid->Columns().Items(i);
        for (const QString &entrada : std::as_const(ListaControlesNoVisibles))
            if (entrada.startsWith(prefijo) && entrada.endsWith(columna->FieldName())) {
                columna->SetVisible(false);
                break;
            }
    }
}

} // namespace

void ReasignaVisible(TComponent *Componente)
{
    if (!Componente || !ModuloDatos)
        return;
    const QString configuracion = ConfiguracionControlesNoVisibles();
    if (configuracion.isEmpty())
        return;
    // The shared list is replaced, not extended, so entries the user has removed from the setting
    // no longer count.
    ListaControlesNoVisibles = ListaDeConfiguracion(configuracion);
    for (int i = 0; i < Componente->ComponentCount(); ++i) {
        auto *control = dynamic_cast<TControl *>(Componente->Components(i));
        // A grid gets its column pass first and then goes on to the test below, since an entry
        // "form.grid" can hide the grid itself. The cast gives null when the component is not a
        // control.
        if (auto *grid = dynamic_cast<TQVNDBGrid *>(control)) {
            try {
                OcultarColumnasNoVisibles(Componente->Name(), grid);
            } catch (const std::exception &) {
                // A grid whose columns fail keeps the other controls' turn.
            }
        }
        if (!control || !ListaControlesNoVisibles.contains(Componente->Name() + QLatin1Char('.') + control->Name(),
                                                           Qt::CaseInsensitive))
            continue;
        try {
            if (auto *hoja = dynamic_cast<TTabSheet *>(control))
                hoja->SetTabVisible(false);
            else
                control->SetVisible(false);
        } catch (const std::exception &) {
            // One control that cannot be hidden does not keep the others visible.
        }
    }
}

void ReasignaSoloLectura(TComponent *Componente)
{
    if (!Componente || !ModuloDatos)
        return;
    TCursorGuard reloj;
    // Only datasets owned by this component are reached; one that a grid shows but a data module
    // owns keeps its state.
    for (int i = 0; i < Componente->ComponentCount(); ++i) {
        if (auto *tabla = dynamic_cast<TQVNTable *>(Componente->Components(i)))
            tabla->SetReadOnly(true);
        else if (auto *consulta = dynamic_cast<TQVNQuery *>(Componente->Components(i)))
            consulta->SetReadOnly(true);
    }
}

void GetTextFecha(TField *Sender, QString &Text, bool DisplayText)
{
    // The zero date shows nothing, without being written first.
    if (EsFechaCero(Sender)) {
        Text.clear();
        return;
    }
    const QString texto = TextoCampo(Sender, DisplayText);
    // Catches what the equality test misses, a zero date with a time part such as 30/12/1899
    // 08:00. Any text holding "1899" is blanked, so a real date of that year shows nothing either.
    Text = texto.contains(QLatin1String("1899")) ? QString() : texto;
}

void GetTextHora(TField *Sender, QString &Text, bool DisplayText)
{
    if (EsFechaCero(Sender)) {
        Text.clear();
        return;
    }
    Text = TextoCampo(Sender, DisplayText);
    // Keeps what follows the first space: "30/12/1899 08:30:00" becomes "08:30:00".
    if (Text.contains(QLatin1String("1899")))
        Text = Text.section(QLatin1Char(' '), 1);
}

void SetTextHora(TField *Sender, const QString &Text)
{
    QString hora = Text;
    // "8" becomes "8:00:00" and "8:30" stays as typed. An empty text turns into ":00:00" here,
    // which the next test makes midnight, so clearing the box stores 00:00:00 and not a null.
    if (!hora.contains(QLatin1Char(':')))
        hora += QStringLiteral(":00:00");
    if (hora == u":00:00")
        hora = QStringLiteral("00:00:00");
    Sender->SetAsString(hora);
}

void TextosFechas(TDataSet *Tabla)
{
    for (TField *campo : Tabla->FieldList()) {
        if (campo->DataType() != TFieldType::ftDateTime)
            continue;
        // The test is case-sensitive and looks only at the start of the field name, so
        // "HoraInicio" is a time and "FechaHora" a date.
        if (campo->FieldName().startsWith(u"Hora")) {
            campo->SetDisplayFormat(QStringLiteral("HH:MM:SS"));
            campo->SetOnSetText(&SetTextHora);
            campo->SetOnGetText(&GetTextHora);
        } else {
            campo->SetOnGetText(&GetTextFecha);
        }
    }
}

void CambiarEstadoDBEdit(TComponent *Sender, const QString &NuevoEstado)
{
    // Any text other than the two known states leaves before the control is touched.
    const bool desactivar = NuevoEstado == u"Desactivado";
    if (!desactivar && NuevoEstado != u"Activado")
        return;
    QLineEdit *edit = nullptr;
    if (auto *plano = dynamic_cast<TEdit *>(Sender)) {
        edit = plano;
    } else if (auto *datos = dynamic_cast<TDBEdit *>(Sender)) {
        datos->SetReadOnly(desactivar);
        edit = datos;
    }
    if (!edit)
        return;
    edit->setReadOnly(desactivar);
    // The cast cannot give null, because edit is set only when Sender is one of the two edit
    // classes.
    dynamic_cast<TControl *>(Sender)->SetColor(
        QApplication::palette().color(desactivar ? QPalette::Button : QPalette::Base));
    // NoFocus stops mouse clicks as well as Tab. "Activado" sets fixed values, not remembered
    // ones, so a colour or focus policy of the form's own is not brought back.
    edit->setFocusPolicy(desactivar ? Qt::NoFocus : Qt::StrongFocus);
}

} // namespace qvn
