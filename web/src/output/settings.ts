// Deployment settings of the output pipeline.

/** The firm's English display name, written as the creator of every exported PDF. */
export const PDF_CREATOR = 'Zelvar';
