// What the shared dialogs ask of the service form: scaling and look (the
// appearance services), translation of their texts, the standard keyboard
// handlers, the main form's state, and a confirmation. The service form
// registers its implementation when it is created; until then (and for
// services not built yet) the defaults leave everything as designed:
// values unscaled, texts untranslated, keys untouched, no side-menu offset,
// and a confirmation answered with its default.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class IServiciosFormularios
{
public:
    virtual ~IServiciosFormularios() = default;

    virtual int ScaleValue(int Valor) { return Valor; }
    virtual void ConfigurarForm(TForm &, const QString & /*Opciones*/) {}
    virtual void ConfigurarAspecto(TForm &) {}
    virtual void SetInternacionalizacion(TForm &) {}
    virtual QString GetMsgIdioma(const QString &Texto) { return Texto; }
    virtual void FormKeyDownStandard(TForm &, Word & /*Key*/, TShiftState) {}
    virtual void FormKeyPressStandard(TForm &, QChar & /*Key*/) {}
    // True once the main form has been activated for the first time.
    virtual bool FormularioPrincipalActivado() { return false; }
    virtual int DesplazamientoMenuLateral() { return 0; }
    // A question with "SI"/"NO" as answer, honouring silent processes.
    virtual QString MensajeConfirmacion(const QString & /*Texto*/, const QString &ValorDefecto) { return ValorDefecto; }

    static IServiciosFormularios &Registrado();
    // nullptr restores the defaults.
    static void Registrar(IServiciosFormularios *Servicios);
};

inline IServiciosFormularios &ServiciosFormularios()
{
    return IServiciosFormularios::Registrado();
}

// A design-time size in pixels at the screen's scale.
inline int Escala(int Valor)
{
    return ServiciosFormularios().ScaleValue(Valor);
}

} // namespace qvn
