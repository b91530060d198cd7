#include <genew/modulo/DialogosComunes.h>

#include <genew/modulo/ModuloDatos.h>

namespace qvn {

const QString TFileDialog::FiltroTexto = QStringLiteral("Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*");

bool TPrintDialog::Execute()
{
    return Mostrar && Mostrar(*this);
}

TFileDialog::TFileDialog(TTipo Tipo, QString Titulo) : Tipo(Tipo), Title(std::move(Titulo)), Filter(FiltroTexto)
{}

bool TFileDialog::Execute()
{
    const TModuloDatos::TDialogosArchivo &Rutinas = TModuloDatos::DialogosArchivo();
    const auto &Rutina = Tipo == TTipo::Abrir ? Rutinas.Abrir : Rutinas.Guardar;
    const QString Elegido = Rutina ? Rutina(Title, Filter, FileName) : QString();
    if (Elegido.isEmpty())
        return false;
    FileName = Elegido;
    return true;
}

bool TFontDialog::Execute()
{
    return Mostrar && Mostrar(*this);
}

bool TPrinterSetupDialog::Execute()
{
    return Mostrar && Mostrar(*this);
}

bool TColorDialog::Execute()
{
    return Mostrar && Mostrar(*this);
}

} // namespace qvn
