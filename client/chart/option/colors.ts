// Every colour of the chart, defined once. Rising is red and falling is green.
export const RISE = '#ef232a'
export const FALL = '#14b143'
export const RISE_FILL = 'rgba(239,35,42,0.35)'
export const FALL_FILL = 'rgba(20,177,67,0.55)'

// Volume bars after a stepping update.
export const STEP_RISE_FILL = 'rgba(255,75,75,0.15)'
export const STEP_RISE_BORDER = 'rgba(255, 75, 75, 0.9)'
export const STEP_FALL_FILL = 'rgba(50, 200, 80, 0.8)'
export const STEP_FALL_BORDER = 'rgba(50, 200, 80, 0.9)'

export const MACD_BAR_UP = 'rgba(255,75,75,0.8)'
export const MACD_BAR_DOWN = 'rgba(50,200,80,0.8)'

export const PALETTE = ['#3A8BFF', '#FF6B3C', '#20C997', '#A37EED', '#FFC107'] as const
export const MA_COLORS = ['#F0B90B', '#F09B3A', '#A37EED', '#14b143', '#3A8BFF'] as const
export const VMA_COLORS = ['#FF6B3C', '#20C997'] as const
export const [BLUE, ORANGE, TEAL] = PALETTE

export const TEXT = '#666666'
export const AXIS_LINE = '#d0d0d0'
export const PANE_BORDER = 'rgba(0,0,0,0.08)'
export const SPLIT_LINE = 'rgba(0,0,0,0.06)'

export const TOOLTIP_BACKGROUND = 'rgba(255,255,255,0.96)'
export const TOOLTIP_BORDER = '#e0e0e0'
export const TOOLTIP_TEXT = '#333'

export const START_PIN = '#FF6B3C'
export const START_PIN_BORDER = '#FF3B30'
export const STEP_START_FILL = 'rgba(239,35,42,0.85)'
export const STEP_START_LABEL = 'rgba(102,102,102,0.85)'
