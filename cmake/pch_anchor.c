/* The C source of the view libraries' precompiled-header target
   (cmake/qm.cmake): the generated declaration of a view library is C. */
