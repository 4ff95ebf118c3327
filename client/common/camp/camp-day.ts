// A camp day as the training page is opened with it, and the texts of its modes and difficulties.

import type { CampMode } from './plans'

export type TrainingMode = CampMode

export interface CampDay {
  sessionId: string
  dayNumber: number
  difficulty: string
  trainingMode: TrainingMode
}

const MODES: readonly TrainingMode[] = ['recognition', 'prediction', 'trading', 'comprehensive']

/** The day's loading action per mode. */
export const LOAD_ACTIONS: Record<TrainingMode, string> = {
  recognition: 'get_training_data',
  prediction: 'get_prediction_data',
  trading: 'get_trading_data',
  comprehensive: 'get_comprehensive_data',
}

const MODE_TITLES: Record<string, string> = {
  recognition: 'K线形态识别训练',
  prediction: 'K线形态预测训练',
  trading: 'K线形态交易训练',
  comprehensive: 'K线形态综合训练',
}

const DIFFICULTY_TEXTS: Record<string, string> = { easy: '简单', medium: '中等', hard: '困难', expert: '专家' }

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value))

/** The page query read as a day: day 1 when missing or no number, `medium`, an unknown mode plays recognition. */
export function readCampDay(query: Record<string, unknown>): CampDay {
  const day = parseInt(text(query.dayNumber), 10)
  const mode = text(query.trainingMode)
  return {
    sessionId: text(query.sessionId),
    dayNumber: Number.isFinite(day) ? day : 1,
    difficulty: text(query.difficulty) || 'medium',
    trainingMode: (MODES as readonly string[]).includes(mode) ? (mode as TrainingMode) : 'recognition',
  }
}

export const modeTitle = (mode: string): string => MODE_TITLES[mode] ?? 'K线形态训练'
export const difficultyBadge = (difficulty: string): string => DIFFICULTY_TEXTS[difficulty] ?? '中等'
/** The running score shows in recognition and prediction days only. */
export const showsScore = (mode: TrainingMode): boolean => mode === 'recognition' || mode === 'prediction'
